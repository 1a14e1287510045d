// The rounds of the lanes from 2^52, written once for every target (the
// IFMA lanes' lanes/ifma/ecm63.cpp, the AVX2 lanes' lanes/avx2/ecm63.cpp):
// the curves a round gives its lanes, as the scalar code starts them, and
// the numbers of a batch, or one number, given to the lanes round by round
// (lanes/schedule.hpp).  Nothing here touches a vector: it is plain code of
// every target, and each target passes the function that runs a round's
// curves in its lanes.
#pragma once

#include <cstdint>

#include "arithmetic/gcd.hpp"
#include "arithmetic/montgomery.hpp"
#include "contract.hpp"
#include "ecm/compiled.hpp"
#include "ecm/curves.hpp"
#include "ecm/plan.hpp"
#include "lanes/lanes.hpp"
#include "lanes/schedule.hpp"

namespace fenjie {

// Up to sixteen curves, lane i modulo m[i].n (odd, from 2^52 to below
// 2^63, or 2^64 where the target's lanes serve it; no prime factor below 7), starting at (x[i] : 1) on the curve
// a24[i], both forms of the scalar arithmetic.  n and ninv repeat m's
// fields side by side, for the lanes to load.
struct curves63 {
    const montgomery* m[16];
    std::uint64_t n[16], ninv[16];
    std::uint64_t a24[16], x[16];
};

// Sets lane `lane` of c to the curve s (whose g is 1) modulo *m.
inline void set_lane63(curves63& c, int lane, const montgomery& m, const curve_start& s) {
    c.m[lane] = &m;
    c.n[lane] = m.n;
    c.ninv[lane] = m.ninv;
    c.a24[lane] = s.a24;
    c.x[lane] = s.x;
}

namespace detail63 {

// Whether every lane of c is modulo the same number (a number alone).
inline bool one_modulus(const curves63& c, int width) {
    for (int i = 1; i < width; ++i)
        if (c.n[i] != c.n[0]) return false;
    return true;
}

// For the first `width` lanes, found[i] = gcd(v[i], n[i]), each v[i] below
// n[i].  Lanes modulo one number take one gcd of the product of their
// values, which is 1 when each is, as it nearly always is; only otherwise
// one gcd a lane.
inline void lane_gcds(const std::uint64_t* v, const curves63& c, int width, std::uint64_t* found) {
    if (one_modulus(c, width)) {
        const montgomery& m = *c.m[0];
        std::uint64_t product = m.one;
        for (int i = 0; i < width; ++i) product = mont_mul(product, v[i], m);
        if (gcd(product, m.n) == 1) {
            for (int i = 0; i < width; ++i) found[i] = 1;
            return;
        }
    }
    for (int i = 0; i < width; ++i) found[i] = gcd(v[i], c.n[i]);
}

// A round's curves in a target's lanes: both stages of the plan on the
// first `width` lanes of c (4 to 16), found[i] set to what lane i's curve
// found: 1 for nothing, a proper divisor of n[i], or n[i] when it found
// every factor at once.
using run63_fn = void (*)(int width, const ecm_plan& plan, const curves63& c, std::uint64_t* found);

// A round of more than eight lanes with this many numbers or fewer left
// runs eight instead: a number that shared sixteen (or twelve) lanes with
// few others would run more curves at once than it needs.
constexpr int narrow_up_to = 8;

// The pieces of the rounds (lanes/schedule.hpp) for the lanes from 2^52:
// each round in the largest of the plans its numbers take (their cheap
// first plans in the first rounds), its curves' starts made by the scalar
// code.
template <int Width>
struct rounds63 {
    lanes::setting63_of setting_of;
    const std::uint64_t* n;
    int count;
    bool rho;  // whether a number that ran out of curves takes rho, or 1
    run63_fn run_in_lanes;
    bool cheap = false;  // the rounds of the cheap first curves
    const ecm_plan* plan = nullptr;
    curves63 c{};
    curve_start s[lanes::most]{};
    std::uint64_t found_in[lanes::most]{};

    const ecm_plan* plan_of(int i) const {
        const lanes::setting63 setting = setting_of(n[i]);
        return cheap ? setting.first : setting.plan;
    }
    int table_curves(int i) const {
        const lanes::setting63 setting = setting_of(n[i]);
        return setting.table_count != 0 ? setting.table_count : table_curves_for(setting.first);
    }
    int begin_round(const int* active, int a) {
        plan = plan_of(active[0]);
        for (int k = 1; k < a; ++k)
            if (plan_of(active[k])->b1 > plan->b1) plan = plan_of(active[k]);
        if (Width > 8 && count > 1 && a <= narrow_up_to) return 8;  // narrowed
        return Width;
    }
    void set_lanes(lane_slot* const* slot, int width, int a) {
        // One number in every lane: one inverse for its starts.
        if (a == 1) slot[0]->sequence->next(s, width);
        for (int lane = 0; lane < width; ++lane) {
            if (a > 1) s[lane] = slot[lane]->sequence->next();
            // A start whose inverse does not exist is its own answer; its
            // lane runs on zeros, and its result is not read.
            set_lane63(c, lane, slot[lane]->m, s[lane].g == 1 ? s[lane] : curve_start{0, 0, 1});
        }
    }
    void run(int width) { run_in_lanes(width, *plan, c, found_in); }
    std::uint64_t found(int lane, const montgomery&) const {
        return s[lane].g != 1 ? s[lane].g : found_in[lane];
    }
    bool rerun(int lane) const { return s[lane].g == 1; }
    std::uint64_t careful(int lane, const montgomery& m) const {
        return ecm_stages<exact_ops, true>(m, *plan, s[lane].a24, s[lane].x);
    }
    std::uint64_t give_up(std::uint64_t number) const {
        return rho ? pollard_brent<exact_ops>(number) : 1;
    }
};

// Precondition: 4 <= Width <= 16; 1 <= count <= lanes::most_numbers; each
// n[i] odd composite from 2^52 to below 2^63 (2^64 where the target's
// lanes serve it) with no prime factor below
// trial_bound; 0 <= skip <= curves.  Sets d[i] to a divisor of n[i],
// 1 < d[i] < n[i], for every i (d may be n), by the first `curves` curves
// that ecm_try<exact_ops> (ecm/ecm.hpp) would try with setting_of(n[i])
// (the cheap first one counted), less the first `skip` of them, which the
// caller has tried already; or, for a number they leave unsplit, by rho
// where `rho` is set, else to 1.  The cheap first curves run first, the
// numbers side by side; then each round gives the lanes to the first
// numbers still unsplit, one curve each, in the largest of their plans (so
// that numbers in order of size share rounds with numbers of their own
// setting); with fewer left, they share the lanes, and a number may run a
// few curves more than `curves` (lanes/schedule.hpp).
template <int Width>
void rounds_of_63(run63_fn run, lanes::setting63_of setting_of, const std::uint64_t* n,
                  std::uint64_t* d, int count, int curves, int skip, bool rho) {
    static_assert(Width >= 4 && Width <= 16);
    FENJIE_EXPECTS(skip >= 0 && skip <= curves);
    rounds63<Width> kind{setting_of, n, count, rho, run};
    lane_rounds<Width, rounds63<Width>> rounds(kind, n, d, count, skip);
    if (skip == 0) {  // the cheap first curves, one a number, Width numbers a round
        kind.cheap = true;
        int active[lanes::most] = {};
        int a = 0;
        for (int i = 0; i < count; ++i) {
            if (setting_of(n[i]).first == nullptr) continue;
            active[a++] = i;
            if (a == Width) {
                rounds.round(active, a);
                a = 0;
            }
        }
        if (a > 0) rounds.round(active, a);
        kind.cheap = false;
    }
    rounds.until_done(curves);
}

}  // namespace detail63
}  // namespace fenjie
