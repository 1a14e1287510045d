// The elliptic-curve method in the wide lanes (ecm_wide_lanes.hpp): the
// curve operations of curve_arithmetic.hpp and the stages of
// ecm_stage1.hpp and ecm_stage2.hpp, each lane modulo its own n.
#include "ecm_wide_lanes.hpp"

#include "ifma_wide.hpp"
#include "lane_stages.hpp"

#if defined(FENJIE_IFMA_LANES)

#include "ecm_compiled.hpp"
#include "ecm_lanes.hpp"
#include "gcd.hpp"

namespace fenjie {
namespace {

template <typename L>
using wide_point = lane_stages::point<L>;

#define FENJIE_WIDE [[FENJIE_IFMA, gnu::always_inline]] inline

// Whether every lane of c is modulo the same number (a number alone).
bool one_modulus(const wide_curves& c, int width) {
    for (int i = 1; i < width; ++i)
        if (c.n[i] != c.n[0]) return false;
    return true;
}

// For the first `width` lanes, found[i] = gcd(v[i], n[i]).  Lanes modulo
// one number take one gcd of the product of their values, which is 1 when
// each is, as it nearly always is; only otherwise one gcd a lane.
void lane_gcds(const std::uint64_t* v, const wide_curves& c, int width, std::uint64_t* found) {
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

// A lane's curve a24 with the start (x : 1), for the stages of
// lane_stages.hpp: the steps of curve_arithmetic.hpp.
template <typename L, typename Ops>
struct unit_curve {
    using vec = typename L::vec;
    vec a24, x;
    const lanes::wide_modulus<L>& m;

    // xdbl: 2P.  Three products and two squarings.
    FENJIE_WIDE wide_point<L> dbl(wide_point<L> p) const {
        const vec s = Ops::add(p.x, p.z, m), t = Ops::sub(p.x, p.z, m);
        const vec s2 = Ops::sqr(s, m), t2 = Ops::sqr(t, m);
        const vec e = Ops::sub(s2, t2, m);
        return {Ops::mul(s2, t2, m), Ops::mul(e, Ops::add(t2, Ops::mul(a24, e, m), m), m)};
    }
    // xadd: P + Q given D = P - Q.  Four products and two squarings.
    FENJIE_WIDE wide_point<L> add(wide_point<L> p, wide_point<L> q, wide_point<L> d) const {
        const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
        const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
        const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
        return {Ops::mul(d.z, Ops::sqr(sum, m), m), Ops::mul(d.x, Ops::sqr(difference, m), m)};
    }
    // xadd_unit, with D the start (x : 1): one product fewer.
    FENJIE_WIDE wide_point<L> step(wide_point<L> p, wide_point<L> q) const {
        const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
        const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
        const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
        return {Ops::sqr(sum, m), Ops::mul(x, Ops::sqr(difference, m), m)};
    }
};

// Both stages on the curves of c, as ecm_stages<exact_ops> runs them; sets
// found[i] to the gcd with n[i] of everything lane i's curve tested.
template <typename L>
[[FENJIE_IFMA]] void run_wide(const ecm_plan& plan, const wide_curves& c, std::uint64_t* found) {
    using Ops = lanes::wide_exact<L>;
    const lanes::wide_modulus<L> m = lanes::load_wide_modulus<L>(c.n, c.ninv);
    std::uint64_t ones[L::width];
    for (int i = 0; i < L::width; ++i) ones[i] = c.m[i]->one;
    const unit_curve<L, Ops> curve{L::load(c.a24), L::load(c.x), m};
    const wide_point<L> p = lane_stages::stage1<L>(plan, {curve.x, L::load(ones)}, curve);
    wide_point<L> pt[ecm_detail::points_most];
    lane_stages::stage2_points<L>(plan, p, curve, pt);
    std::uint64_t all[L::width];
    L::store(all, lane_stages::pairs_product<L, Ops>(plan, pt, m));
    lane_gcds(all, c, L::width, found);
}

#undef FENJIE_WIDE

// A round of sixteen lanes with this many numbers or fewer left runs eight
// instead: a number that shared sixteen lanes with few others would run
// more curves at once than it needs.
constexpr int narrow_up_to = 8;

}  // namespace

template <int Width>
void ecm_wide_lanes(const ecm_plan& plan, const wide_curves& c, std::uint64_t* found) {
    run_wide<lanes::of_width<Width>>(plan, c, found);
}

template <int Width>
void ecm_try_wide_lanes(const wide_setting* setting, const std::uint64_t* n, std::uint64_t* d,
                        int count, int curves, int skip) {
    lane_numbers state;
    for (int i = 0; i < count; ++i) state.start(i, n[i], table_curves_for(setting[i].first), skip);
    int left = count;
    wide_curves c;
    curve_start s[lanes::most];
    int owner[lanes::most];
    // One round: lane k runs the next curve of number active[k % a], in the
    // largest of the plans `plan_of` gives the numbers.
    auto round = [&](const int* active, int a, auto plan_of) {
        const ecm_plan* p = plan_of(active[0]);
        for (int k = 1; k < a; ++k)
            if (plan_of(active[k])->b1 > p->b1) p = plan_of(active[k]);
        const bool narrow = Width == 16 && count > 1 && a <= narrow_up_to;
        const int width = narrow ? Width / 2 : Width;
        if (a == 1) {  // one number in every lane: one inverse for its starts
            curve_fractions f[lanes::most];
            for (int lane = 0; lane < width; ++lane)
                f[lane] = state.sequence[active[0]]->next_fractions();
            starts_from_fractions(f, width, state.m[active[0]], s);
        }
        for (int lane = 0; lane < width; ++lane) {
            const int i = active[lane % a];
            owner[lane] = i;
            if (a > 1) s[lane] = state.sequence[i]->next();
            // A start whose inverse does not exist is its own answer; its
            // lane runs on zeros, and its result is not read.
            set_wide_lane(c, lane, state.m[i], s[lane].g == 1 ? s[lane] : curve_start{0, 0, 1});
        }
        std::uint64_t found[lanes::most];
        if (width == 16)
            ecm_wide_lanes<16>(*p, c, found);
        else
            ecm_wide_lanes<8>(*p, c, found);
        for (int lane = 0; lane < width; ++lane) {
            const int i = owner[lane];
            if (state.done[i]) continue;  // split by an earlier lane of this round
            ++state.tried[i];
            std::uint64_t g = s[lane].g != 1 ? s[lane].g : found[lane];
            if (g == n[i] && s[lane].g == 1 && ++state.whole[i] >= careful_after)
                g = ecm_stages<exact_ops, true>(state.m[i], *p, s[lane].a24, s[lane].x);
            if (g != 1 && g != n[i]) {
                d[i] = g;
                state.done[i] = true;
                --left;
            }
        }
    };
    int active[lanes::most] = {};
    if (skip == 0) {  // the cheap first curves, one a number
        int a = 0;
        auto first_of = [&](int i) { return setting[i].first; };
        for (int i = 0; i < count; ++i) {
            if (setting[i].first == nullptr) continue;
            active[a++] = i;
            if (a == Width || i == count - 1) {
                round(active, a, first_of);
                a = 0;
            }
        }
        if (a > 0) round(active, a, first_of);
    }
    auto plan_of = [&](int i) { return setting[i].plan; };
    int from = 0;  // every number before it is done
    while (left > 0) {
        int a = 0;
        while (state.done[from]) ++from;
        for (int i = from; i < count && a < Width; ++i)
            if (!state.done[i]) active[a++] = i;
        round(active, a, plan_of);
        for (int k = 0; k < a; ++k) {
            const int i = active[k];
            if (state.done[i] || state.tried[i] < curves) continue;
            d[i] = 1;
            state.done[i] = true;
            --left;
        }
    }
}

template void ecm_wide_lanes<16>(const ecm_plan&, const wide_curves&, std::uint64_t*);
template void ecm_wide_lanes<8>(const ecm_plan&, const wide_curves&, std::uint64_t*);
template void ecm_try_wide_lanes<16>(const wide_setting*, const std::uint64_t*, std::uint64_t*, int,
                                     int, int);
template void ecm_try_wide_lanes<8>(const wide_setting*, const std::uint64_t*, std::uint64_t*, int,
                                    int, int);

}  // namespace fenjie

#endif
