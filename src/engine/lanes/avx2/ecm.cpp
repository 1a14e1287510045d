// The elliptic-curve method in the AVX2 lanes for a batch's numbers side
// by side: the rounds (lanes/schedule.hpp) with the pieces of these lanes,
// and the entry point avx2::ecm_split.
#include "lanes/avx2/ecm.hpp"

#include "arithmetic/gcd.hpp"
#include "ecm/compiled.hpp"
#include "lanes/schedule.hpp"

#if defined(FENJIE_AVX2_LANES)

namespace fenjie::avx2 {
namespace {

// Both stages on the curves of c, in the laziest arithmetic every lane's
// modulus allows, by each arithmetic's own bound (modulus_bits,
// lanes/avx2/arithmetic.hpp).
template <typename L>
void run_lanes(const ecm_plan& plan, const lane_curves& c, lane_results& out) {
    std::uint64_t largest = 0;
    for (int i = 0; i < L::width; ++i) largest = c.n[i] > largest ? c.n[i] : largest;
    const int bits = static_cast<int>(std::bit_width(largest));
    if (bits <= lazy<L>::modulus_bits)
        run_lanes_in<L, lazy<L>>(plan, c, out);
    else if (bits <= reduced_products<L>::modulus_bits)
        run_lanes_in<L, reduced_products<L>>(plan, c, out);
    else
        run_lanes_in<L, reduced<L>>(plan, c, out);
}

// How many of a number's first curves come from the table of curves with
// torsion Z/2 x Z/8, before the family's, whose walk on the auxiliary
// curve costs much more beside a curve in the lanes than beside a scalar
// one: four, as in the IFMA lanes (lane_table_curves,
// lanes/ifma/ecm52_definitions.hpp, which has the measurement).
constexpr int table_curves_in_lanes = 4;
// A number alone, four of its curves at once, takes the most the sequence
// gives, two rounds' worth: eight beat four a little at 40 to 44 bits
// (bench/methods --avx2 40 44, with the count changed by hand); an
// adversary's primes cost it at most those two rounds (ecm/curves.hpp,
// max_table_count).
constexpr int table_curves_alone = max_table_count;

// The pieces of the rounds for these lanes: every number in the one plan,
// its curves as fractions.
template <int Width>
struct rounds_avx2 {
    const ecm_plan& plan;
    lane_curves c{};
    curve_fractions f[lanes::most]{};
    lane_results results{};

    int table_curves(int) const {
        return Width == alone_lanes::width ? table_curves_alone : table_curves_in_lanes;
    }
    int begin_round(const int*, int) const { return Width; }
    void set_lanes(lane_slot* const* slot, int width, int) {
        for (int lane = 0; lane < width; ++lane) {
            f[lane] = slot[lane]->sequence->next_fractions();
            set_lane(c, lane, slot[lane]->m, f[lane]);
        }
    }
    void run(int) { run_lanes<of_width<Width>>(plan, c, results); }
    // One gcd when the curve found nothing, the usual case.  When it found
    // every factor, stage 1 alone may have found only some, as the scalar
    // curves see it.
    std::uint64_t found(int lane, const montgomery& m) const {
        std::uint64_t g = gcd(results.both[lane], m.n);
        if (g == m.n) {
            g = gcd(results.stage1_z[lane], m.n);
            if (g == 1) g = gcd(results.stage2_product[lane], m.n);
        }
        return g;
    }
    bool rerun(int) const { return true; }
    // Every factor at once, again: the scalar careful run separates them.
    std::uint64_t careful(int lane, const montgomery& m) const {
        const curve_start s = start_from_fractions(f[lane], m);
        return s.g != 1 ? s.g : ecm_stages<lazy_ops, true>(m, plan, s.a24, s.x);
    }
    std::uint64_t give_up(std::uint64_t n) const { return pollard_brent<lazy_ops>(n); }
};

template <int Width>
void split_in(const ecm_plan& plan, const std::uint64_t* n, std::uint64_t* d, int count,
              int curves) {
    rounds_avx2<Width> kind{plan};
    lane_rounds<Width, rounds_avx2<Width>> rounds(kind, n, d, count, 0);
    rounds.until_done(curves);
}

}  // namespace

void ecm_split(const ecm_plan& plan, const std::uint64_t* n, std::uint64_t* d, int count,
               int curves) {
    for (int i = 0; i < count; ++i) FENJIE_EXPECTS(n[i] % 2 == 1 && n[i] < limit);
    if (count == 1)
        split_in<alone_lanes::width>(plan, n, d, count, curves);
    else
        split_in<batch_width>(plan, n, d, count, curves);
}

}  // namespace fenjie::avx2

#endif
