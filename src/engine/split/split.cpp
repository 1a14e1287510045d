// split(): which method, and which bounds, for a composite of each size.
#include "split/split.hpp"

#include <algorithm>
#include <bit>

#include "ecm/compiled.hpp"
#include "lanes/avx2.hpp"
#include "lanes/ifma.hpp"
#include "split/hart_one_line.hpp"

namespace fenjie {

// The smallest prime factor p of n is below sqrt(n), so the size of n
// bounds the work.  Every choice below comes from one sweep, bench/methods,
// which times Hart's one-line method, rho and ECM with B1 = 15 to 250
// (B2 = 50 B1) on balanced products of every size from 28 to 63 bits, the
// hardest composites of their size.
//
// - Up to 44 bits Hart's method (split/hart_one_line.hpp) comes first, with
//   one step of Fermat's method first for the near-squares: up to 38 bits
//   it is the cheapest method outright, and above, its first steps find a
//   divisor of enough numbers for less than a curve costs
//   (hart_scalar_steps, below).  Where its steps run out without a
//   divisor, ECM with the bounds of the size takes over, which on those
//   numbers costs less than rho with batches of 16 steps a gcd did
//   (bench/adversary --hart 34 times every one of them up to 34 bits;
//   bench/methods --hart, the columns ecm@ and rho@, above).  Where the
//   processor has the lanes, Hart's method runs in them instead, up to 49
//   bits and with many more steps (hart_lanes_to, below).
// - Above, ECM, whose best B1 grows with n; each setting comes close to
//   the best for its sizes.  From 54 bits the settings were
//   also measured on the composite rests of random 63-bit numbers, whose
//   smallest factor is often far below sqrt(n); each size takes a setting
//   close to the best for both kinds.  Since the scalar curves go in pairs
//   in lazy arithmetic too, 57 and 58 bits take (125, 6000), which beat
//   (100, 5000) there one number at a time (bench/lanes 57 58).  Since
//   stage 2's pairs go in the lanes, a longer stage 2 costs less: 61 to
//   63 bits take (150, 10000), which beat (175, 8000) and (200, 10000)
//   one number at a time, with the lanes and without, and left the
//   slowest of bench/tail -n 1000000 as slow as they were (bench/worst);
//   a batch of 63-bit products, in the 63-bit lanes, loses a little.
// - From 54 bits one cheap curve, (50, 2500), comes first: it finds the
//   small factors that most such rests of random numbers have, for a
//   fraction of a tuned curve.  That is a trade: random 63-bit numbers gain
//   more than balanced products of 54 to 63 bits lose, which it rarely
//   splits (bench/engine_bench, uniform_63 against semiprime_of_bits).
//   A number alone in the lanes runs none (split_alone_in_lanes63).
// - The arithmetic is lazy below 2^60, half lazy below 2^62 and exact
//   above (arithmetic/montgomery.hpp; in_ecm_arithmetic, below): each drops
//   corrections that the next size needs (bench/lanes 61 62 63, one number
//   at a time, and with FENJIE_CPU=generic).
//
// The curves before rho takes over (curves_before_rho, split/split.hpp) are
// many times the expected count, so that fallback is for termination, not
// speed.
namespace {

// The settings of the sizes to 53 bits, in lazy arithmetic, for the
// scalar curves and the lanes alike: the setting of `bits`.
const ecm_plan& plan_to_53_bits(int bits) {
    if (bits <= 38) return plan_for<25, 1250>;
    if (bits <= 43) return plan_for<40, 2000>;
    if (bits <= 46) return plan_for<50, 2500>;
    if (bits <= 51) return plan_for<70, 3500>;
    return plan_for<100, 5000>;
}

// The setting of `bits`, to 53, for a number alone in the scalar curves.
// Without the lanes, 52 bits takes (70, 3500), which beat (100, 5000)
// there a little, as (85, 4250) did (bench/methods --b2 51 53, and
// the engine through ../shared/peers/driver.cpp on balanced products of 51
// to 53 bits); with them, such numbers go to the lanes (split_alone_in_lanes),
// which keep theirs.
const ecm_plan& portable_plan_to_53_bits(int bits) {
    return bits == 52 ? plan_for<70, 3500> : plan_to_53_bits(bits);
}
const ecm_plan& scalar_plan_to_53_bits(int bits) {
    return ifma::in_use() ? plan_to_53_bits(bits) : portable_plan_to_53_bits(bits);
}

// The settings from 54 bits, after the cheap first curve where one runs.
const ecm_plan& plan_from_54_bits(int bits) {
    if (bits <= 56) return plan_for<100, 5000>;
    if (bits <= 58) return plan_for<125, 6000>;
    if (bits <= 60) return plan_for<150, 7000>;
    return plan_for<150, 10000>;
}

// The setting of any size from 35 bits.
const ecm_plan& plan_of(int bits) {
    return bits <= 53 ? plan_to_53_bits(bits) : plan_from_54_bits(bits);
}

// Returns fn(Ops{}) for the scalar arithmetic Ops of the curves on a
// number of `bits` bits, from 53: the cheapest that serves it, by each
// arithmetic's own bound (lazy below 2^60, half lazy below 2^62, exact
// above; arithmetic/montgomery.hpp).
template <typename Fn>
std::uint64_t in_ecm_arithmetic(int bits, Fn fn) {
    if (bits <= lazy_ops::modulus_bits) return fn(lazy_ops{});
    if (bits <= half_lazy_ops::modulus_bits) return fn(half_lazy_ops{});
    return fn(exact_ops{});
}

// Stage 2's product of pairs for the scalar curves on n: in the lanes
// where they are in use and pay, where eight products cost a fraction of
// a scalar one; else the scalar loop (null).  The IFMA lanes serve n below
// 2^63.  The AVX2 lanes pay only from 2^60 to 2^63, where the scalar
// arithmetic is no longer lazy: one number of 62 bits took less, of 63
// bits a little less, the same below 2^60 and a little more at 64 bits
// (the engine through ../shared/peers/driver.cpp, FENJIE_CPU=avx2).
pair_product_fn pairs_for(std::uint64_t n) {
    if (ifma::in_use()) return n < lanes::limit63 ? &ifma::pair_product : nullptr;
    const bool avx2_pays = n >= lazy_limit && n < avx2::limit63;
    return avx2::in_use() && avx2_pays ? &avx2::pair_product : nullptr;
}

// The cheap first curve of the sizes from 54 bits.
constexpr const ecm_plan* cheap_curve = &plan_for<50, 2500>;
const ecm_plan* first_curve(int bits) { return bits >= 54 ? cheap_curve : nullptr; }

// What a number of the batch runs in the lanes from 2^52, and a number
// alone in the AVX2 lanes: its size's plan after its cheap first curve.
ifma::setting63 batch_setting(std::uint64_t n) {
    const int bits = static_cast<int>(std::bit_width(n));
    return {&plan_of(bits), first_curve(bits)};
}

// The settings of a batch in the lanes, by the same sizes to 52 bits.
// Up to 43 bits a shorter second stage pays: B2 = 30 B1 beat 50 B1 on
// balanced products of 39 to 43 bits, where B2 = 50 B1 beat it at 45 and
// 46 bits (bench/lanes, one batch of each size, with the choice of
// settings changed by hand).  The setting of `bits` (a batch takes numbers
// from batch_from_bits).
const ecm_plan& batch_plan(int bits) {
    return bits <= 43 ? plan_for<40, 1200> : plan_to_53_bits(bits);
}

// Hart's method in the lanes takes eight steps for little more than one
// scalar step costs, so that it beats ECM, one number at a time, up to
// 49 bits, with steps enough that few numbers are left to the curves
// (bench/lanes, one number at a time).
constexpr int hart_lanes_to = 49;
constexpr int hart_lanes_steps = 1 << 15;

// A batch gives its numbers from 39 bits to the lanes' curves, side by
// side; up to 38 bits Hart's method in the lanes, one number at a time,
// costs less (bench/lanes: the columns of one number and of a batch).
constexpr int batch_from_bits = 39;

// A number alone in the lanes runs several of its curves at once, which
// pays only where it needs enough curves: from 44 bits (bench/lanes 40 44
// 46 48 50 52, one number at a time).  Up to 49 bits it comes here only
// when Hart's steps have run out, which few do (hart_lanes_to), so it
// takes the batch's settings, sixteen curves at once, rather than
// settings tuned for so few numbers; from 50 bits eight curves at once,
// in the settings of plan_to_53_bits.
constexpr int lanes_alone_from = 44;
std::uint64_t split_alone_in_lanes(std::uint64_t n, int bits) {
    std::uint64_t d = 1;
    if (bits < 50)
        ifma::ecm_split52(16, batch_plan(bits), &n, &d, 1, curves_before_rho);
    else
        ifma::ecm_split52(8, plan_to_53_bits(bits), &n, &d, 1, curves_before_rho);
    return d;
}

// A number alone from 2^52 to 2^63 runs its first curves in scalar code,
// then eight at once in the 63-bit lanes, then sixteen.  A round of eight
// costs about what four scalar curves do at 63 bits, so it pays for the
// numbers that need many curves (the tail), not for the many that need
// few.  At 63 bits seven scalar curves, so that the numbers that need up
// to 47 curves (the most of the 10^6 that bench/tail draws) take two
// rounds of sixteen and those up to 63 (the most of 10^7: 61) three; five
// or seven came out even on the mean.  Below 63 bits, where the scalar
// curves are lazy or half lazy and cheaper, fifteen, which leaves the mean
// as it was or lowers it (bench/lanes 53 56 58 60 61 62 63, one number at
// a time, and bench/worst on the slowest of bench/tail -n 10000000).
//
// Unlike a batch's numbers, a number alone runs no cheap first curve: its
// tuned curves go in pairs from the second on (ecm_try), and a cheap curve
// would run alone before them, for nothing on every number it fails on,
// which most balanced products are.  Balanced products, the hardest
// numbers of their size, gain clearly from 54 to 63 bits; the composite
// rests of random 63-bit numbers, most of which the cheap curve would
// split, lose less than that, on a path much faster (bench/lanes, one
// number at a time, the balanced and the uniform rows).
// In a batch the cheap curves run side by side in the lanes, and stay.
constexpr int scalar_alone(int bits) { return bits <= 62 ? 15 : 7; }
ifma::setting63 alone_setting(std::uint64_t n) {
    return {&plan_of(static_cast<int>(std::bit_width(n))), nullptr};
}
std::uint64_t split_alone_in_lanes63(std::uint64_t n, int bits) {
    const ecm_plan& plan = plan_of(bits);
    const montgomery m = mont_setup(n);
    curve_sequence sequence(m, curve_seed(n), table_curves_for(nullptr));
    const int scalar = scalar_alone(bits);
    std::uint64_t d = in_ecm_arithmetic(bits, [&]<typename Ops>(Ops) {
        return ecm_try<Ops>(m, sequence, plan, scalar, nullptr, &ifma::pair_product);
    });
    if (d != 1) return d;
    ifma::ecm_try63(8, alone_setting, &n, &d, 1, scalar + 8, scalar);
    if (d == 1) ifma::ecm_try63(16, alone_setting, &n, &d, 1, curves_before_rho, scalar + 8);
    return d != 1 ? d : pollard_brent<exact_ops>(n);
}

// The same in the AVX2 lanes from 2^52, whose rounds cost more against the
// scalar curves than the IFMA lanes' do.  A balanced product of 63 bits
// needs about six curves, whichever it has failed already, so that wide
// rounds lose on the mean: a round of twelve costs about what six scalar
// curves cost at 63 bits and eight below 2^60.  A round of four, one
// register, costs about what three scalar curves do below 2^60 and less
// above, where the scalar arithmetic is no longer lazy (bench/ladder63,
// the columns of four lanes against the scalar pairs), and four curves at
// once waste little on a number that needs six.
//
// So from 2^60 (below it, the rounds of five further down) a number alone
// runs two scalar curves (one from 62 bits, further down), which split most
// unbalanced numbers for less than a round of four costs, then rounds of
// four, then, for the tail, rounds of twelve, whose curves cost less each
// (bench/ladder63).  Against 24 scalar curves and then twelves, balanced
// products took less at 54 to 61 bits and clearly less at 62 to 64 (2,000
// of each size, the engine through ../shared/peers/driver.cpp); the switch
// to twelves after 32 curves in fours left the mean as it was.  Eight
// lanes in place of four, after 0 to 8 scalar curves, came out even with
// the scalar curves at 63 and 64 bits and lost at 62.  One scalar curve
// before the fours, or none, cost uniform numbers more (below); four to
// eight cost balanced ones more.
//
// Each size keeps its arithmetic in the lanes, the cheapest that serves it.
//
// As in the IFMA lanes, such a number runs no cheap first curve: with it
// (B1 from 25 to 50) before the two scalar curves, balanced products of 62
// to 64 bits gained less than they gain without it, and those of 56 and
// 60 bits nothing; without it the composite rests of uniform 63-bit
// numbers, most of which it splits, take a little longer one number at a
// time (bench/workload uniform through the driver).
// A batch keeps its cheap curves.
//
// From 61 bits such a number takes the setting of 59 and 60 bits, (150,
// 7000), in place of its size's (150, 10000), chosen for the scalar curves
// with stage 2's pairs in the lanes: in rounds of four the shorter stage 2
// took a little less at 61 to 64 bits, and (125, 6000) about as much,
// where (125, 8000), (175, 10000) and (100, 5000) or (100, 7000) gained
// less or lost (the engine through the driver, as above).
//
// Below 2^60, where the lanes are lazy63 and the scalar curves lazy_ops,
// which it mirrors, a number alone runs no fours: after one scalar curve,
// rounds of five, four curves in a register and a fifth in scalar code
// beside them (avx2::mixed63, lanes/avx2/mixed63.hpp), whose fifth curve
// costs the round nothing that shows, since the integer multipliers are
// idle while the vector unit works: a round's ladder took no longer in
// five such lanes than in four (bench/ladder63, the column mixed x5).  Two
// scalar lanes beside the register, or three, cost the round more than
// they gave.  Against two scalar curves and fours, balanced products took
// clearly less at 53 to 60 bits.
// The first eight curves come from the table, which spares the walk on E0
// of the family's curves to the numbers that the first rounds split
// (ecm/curves.hpp); two to six of them cost a little more.  Such
// curves, cheaper than the scalar ones, pay with smaller bounds and a
// shorter stage 2 than the scalar curves' settings: each size's
// (avx2_mixed_plan) close to the best of B1 from 50 to 140 and B2 from 25
// to 60 times B1, where B1 above 100 clearly lost at every size.  After
// eight rounds, for the tail, twelves, as
// above; the switch after 4 to 100 rounds of five came out even from 8 on.
//
// The scalar curve first is for the composite rests of uniform numbers,
// most of which it splits for a fraction of a round: without it, one
// number at a time, uniform 63-bit numbers took clearly longer than with
// two scalar curves and fours, with it (and none at 56 bits) a little
// less.  It takes the scalar curves' setting of 54 to 56 bits,
// (100, 5000), which split balanced products of 53 to 56 bits a little
// faster than the rounds' settings, as fast at 58 bits, where (150, 7000)
// or (125, 6000) lost and cheap settings (B1 from 25 to 50) lost more.  At
// 56 bits balanced products gain more without it than the uniform numbers
// lose, so there it is left out; at 53 to 55 bits they gain less without
// it than the uniform numbers lose.  (Each comparison: the engine through
// ../shared/peers/driver.cpp on 1,000 or 2,000 balanced products of each
// size from bench/workload semibits, and on 50,000 of bench/workload
// uniform, on the AVX2 path, one pinned core.)
//
// Since the 63-bit lanes reduce by halves (lanes/avx2/arithmetic63.hpp),
// a round of four costs less against a scalar curve, and from 62 bits one
// scalar curve before the fours in place of two took a little less on
// balanced products of 62 bits and clearly less at 63 and 64, where none
// took less still but cost uniform numbers of 63 and 64 bits more, and one
// costs them next to nothing (the engine through the driver,
// bench/workload uniform and random 64-bit numbers).
// Then, from 63 bits, the tail takes rounds of eight, whose curves cost
// less in exact63 and exact64 than twelve's (bench/ladder63): clearly
// less on the slowest 64-bit products, the mean the same.  From 63
// bits, where four lanes of exact63 and exact64 wait on their chains of
// products more than eight do, four rounds of four in place of eight took
// less on the slowest products for at most a little more on the mean; at
// 64 bits two took still less on them but clearly more on the mean (the
// engine through the driver, on the slowest of a million random balanced
// 63- and 64-bit products timed one by one, and on 1,000 of each).
constexpr int avx2_scalar_before_fours(int bits) { return bits >= 62 ? 1 : 2; }
constexpr int avx2_fours_rounds(int bits) { return bits >= 63 ? 4 : 8; }
constexpr int avx2_tail_width(int bits) { return bits >= 63 ? 8 : avx2::wide63; }
constexpr int avx2_alone_plan_bits_most = 60;
constexpr int avx2_mixed_table_curves = max_table_count;
constexpr int avx2_mixed_rounds = 8;
constexpr int avx2_mixed_scalar_curves(int bits) { return bits == 56 ? 0 : 1; }
constexpr const ecm_plan* avx2_mixed_scalar_plan = &plan_for<100, 5000>;
const ecm_plan& avx2_mixed_plan(int bits) {
    if (bits <= 54) return plan_for<70, 2500>;
    if (bits <= 55) return plan_for<70, 3500>;
    if (bits <= 56) return plan_for<85, 3000>;
    return plan_for<100, 3500>;
}
}  // namespace

alone_curves avx2_alone_curves(int bits) {
    FENJIE_EXPECTS(bits >= 53 && bits <= 64);
    if (bits <= lazy_ops::modulus_bits)
        return {avx2_mixed_scalar_plan, avx2_mixed_scalar_curves(bits), &avx2_mixed_plan(bits),
                avx2_mixed_table_curves};
    const ecm_plan* plan = &plan_of(std::min(bits, avx2_alone_plan_bits_most));
    return {plan, avx2_scalar_before_fours(bits), plan, table_curves_for(nullptr)};
}

namespace {

ifma::setting63 avx2_alone_setting(std::uint64_t n) {
    const alone_curves c = avx2_alone_curves(static_cast<int>(std::bit_width(n)));
    return {c.plan, nullptr, c.table_curves};
}
std::uint64_t split_alone_in_avx2_lanes63(std::uint64_t n, int bits) {
    const alone_curves c = avx2_alone_curves(bits);
    std::uint64_t d = 1;
    if (c.first_count > 0) {
        const montgomery m = mont_setup(n);
        curve_sequence sequence(m, curve_seed(n), c.table_curves);
        d = in_ecm_arithmetic(bits, [&]<typename Ops>(Ops) {
            return ecm_try<Ops>(m, sequence, *c.first, c.first_count, nullptr, pairs_for(n));
        });
        if (d != 1) return d;
    }
    // Below 2^60 rounds of five in the mixed lanes, above rounds of four.
    const bool mixed = n < lazy_limit;
    const int width = mixed ? avx2::mixed63 : avx2::narrow63;
    const int end = c.first_count + width * (mixed ? avx2_mixed_rounds : avx2_fours_rounds(bits));
    avx2::ecm_try63(width, avx2_alone_setting, &n, &d, 1, end, c.first_count);
    if (d != 1) return d;
    avx2::ecm_try63(avx2_tail_width(bits), avx2_alone_setting, &n, &d, 1, curves_before_rho, end);
    return d != 1 ? d : pollard_brent<exact_ops>(n);
}

// Hart's scalar steps, without the lanes, before the curves take over, by
// size: on balanced products its first steps find a divisor for less than
// a curve costs, and the later ones thin out, the sooner the larger n.
// Its table's 2,048 steps up to 40 bits, then fewer, to 44 bits, where
// even the first 128 only break even with the curves; each count close to
// the best of 128 to 16,384 for its sizes, with the curves
// of its size behind (bench/methods --hart 33 46, and bench/methods 33 46
// for the curves alone).  Up to 34 bits the table's steps are what they
// were tuned as (bench/adversary --hart 34 --all).  The rests of random
// numbers are mostly unbalanced, with a factor the curves find sooner:
// uniform numbers of 40 to 44 bits lose a little to the steps where
// balanced products gain more, and uniform 63-bit numbers are
// unchanged within the noise (the engine through ../shared/peers/driver.cpp,
// bench/workload bits 40 and uniform).
constexpr int hart_scalar_steps(int bits) {
    if (bits <= 40) return hart_steps;
    if (bits <= 41) return 512;
    if (bits <= 43) return 256;
    return 128;
}
static_assert(hart_steps == 2048 && hart_reach(hart_steps) >= (std::uint64_t{1} << 40) - 1 &&
                  hart_reach(512) >= (std::uint64_t{1} << 41) - 1 &&
                  hart_reach(256) >= (std::uint64_t{1} << 43) - 1 &&
                  hart_reach(hart_scalar_steps(hart_scalar_to)) >=
                      (std::uint64_t{1} << hart_scalar_to) - 1,
              "every size Hart's scalar steps take is within the reach of its count");

// With the AVX2 lanes, Hart's method runs in them, eight steps for about
// what two scalar steps cost (avx2::hart), so that it beats the curves one
// number at a time up to 45 bits, with more steps than the scalar code
// takes: 16,384 up to 41 bits, where more gain nothing and fewer lose, and
// the table's 2,048 from 42 to 45, where its later steps, past the table
// and a square root dearer each, lose to the curves that take the numbers
// left (avx2::ecm_split, avx2_alone_plan).  From 46 bits the steps gain
// next to nothing on the lanes' curves alone, and below 30 bits the
// scalar steps, which split most numbers within a few steps, cost less
// than eight at a time (bench/methods --avx2-hart 28 48, and the engine
// through ../shared/peers/driver.cpp on balanced products of 22 to 48
// bits, which judged below 30 bits).
constexpr int avx2_hart_from = 30;
constexpr int avx2_hart_to = 45;
constexpr int avx2_hart_steps(int bits) { return bits <= 41 ? 16384 : hart_steps; }
static_assert(avx2_hart_steps(avx2_hart_from) <= avx2::hart_most_steps);

// Hart's method where it beats the curves, or 1 where it does not run or
// finds nothing: in the IFMA lanes up to hart_lanes_to bits; in the AVX2
// lanes up to avx2_hart_to bits (its scalar steps below avx2_hart_from);
// else its scalar steps before the scalar curves up to hart_scalar_to bits
// (split.hpp).
std::uint64_t hart_where_it_pays(std::uint64_t n, int bits) {
    if (ifma::in_use()) return bits <= hart_lanes_to ? ifma::hart(n, hart_lanes_steps) : 1;
    if (avx2::in_use()) {
        if (bits < avx2_hart_from) return hart_one_line(n, hart_scalar_steps(bits));
        return bits <= avx2_hart_to ? avx2::hart(n, avx2_hart_steps(bits)) : 1;
    }
    return bits <= hart_scalar_to ? hart_one_line(n, hart_scalar_steps(bits)) : 1;
}

// The setting of a number alone in the AVX2 lanes, four of its curves at
// once: smaller bounds than the scalar curves take at each size, since a
// round of four curves costs about what one scalar curve does, so that
// more curves of smaller bounds pay.  Each B1 close to the best of 20 to
// 100 for its sizes, B2 = 50 B1; from 39 to 52 bits these took less than
// the scalar curves' settings (bench/methods --avx2 35 52, and the engine
// through ../shared/peers/driver.cpp on balanced products of 38 to 52
// bits).  Up to 45 bits Hart's steps come first (avx2_hart_to).
const ecm_plan& avx2_alone_plan(int bits) {
    if (bits <= 41) return plan_for<25, 1250>;
    if (bits <= 42) return plan_for<30, 1500>;
    if (bits <= 45) return plan_for<35, 1750>;
    if (bits <= 47) return plan_for<40, 2000>;
    if (bits <= 50) return plan_for<50, 2500>;
    if (bits <= 51) return plan_for<60, 3000>;
    return plan_for<70, 3500>;
}

// The AVX2 lanes' curves take the composites from 35 bits that their
// arithmetics serve (all of them: the doubles below 2^52, avx2::limit,
// the words above): a number alone, after Hart's steps
// (hart_where_it_pays), four of its curves at once (avx2::ecm_split), and
// a batch's parts from avx2_batch_from_bits, twelve at once.  A number
// alone gains from 35 bits on, least at 35 and at 50 to 52 bits and most
// at 38 to 48, where twelve of its curves at once lost to
// the scalar curves at every size (bench/lanes 35 36 38 40 44 48 50 52, the
// column of one number).
constexpr int avx2_from_bits = 35;

// A batch gives its numbers from 40 bits to the AVX2 lanes' curves, side
// by side; up to 39 bits each number alone, through Hart's method in the
// lanes (avx2_hart_to), costs less (the whole program, fenjie - on
// balanced products of 36 to 40 bits, as bench/compare --sweep times the
// code paths).
constexpr int avx2_batch_from_bits = 40;

}  // namespace

ecm_setting portable_setting(int bits) {
    FENJIE_EXPECTS(bits >= 35 && bits <= 64);
    return {bits <= 53 ? &portable_plan_to_53_bits(bits) : &plan_from_54_bits(bits),
            first_curve(bits)};
}

bool splits_in_batch(std::uint64_t n) {
    const int bits = static_cast<int>(std::bit_width(n));
    if (ifma::in_use()) return bits >= batch_from_bits && n < lanes::limit63;
    return avx2::in_use() && bits >= avx2_batch_from_bits;
}

// The batch's classes (split_many): four settings below 2^52, whose
// numbers run in the 52-bit lanes one class at a time, sixteen at once,
// which beat eight on balanced products of 36 to 52 bits (bench/lanes);
// then one class a size from 53 to 64 bits (64 on the AVX2 lanes only,
// whose exact64 serves it), all of which run together in the lanes from
// 2^52, in order of size (ecm_try63: each round takes the
// largest setting of its numbers, so that numbers in order of size share
// rounds with numbers of their own setting).
namespace {
constexpr int classes52 = 4;
constexpr int limit_bits52[classes52] = {43, 46, 51, 52};
static_assert(batch_classes == classes52 + (64 - 52),
              "split.hpp's count: these classes, then one a size from 53 to 64 bits");
}  // namespace

int batch_class(std::uint64_t n) {
    const int bits = static_cast<int>(std::bit_width(n));
    if (bits > 52) return classes52 + bits - 53;
    int k = 0;
    while (bits > limit_bits52[k]) ++k;
    return k;
}

// The classes below 2^52 go to the IFMA lanes sixteen at once, or to the
// AVX2 lanes, in the same settings; the AVX2 lanes' rounds are as wide as
// pays there (avx2::ecm_split).  From 2^52, the 63-bit lanes of either
// target, in the same settings.
void split_many(const std::uint64_t* n, std::uint64_t* d, int count) {
    const bool ifma_lanes = ifma::in_use();
    if (!ifma_lanes && !avx2::in_use()) {
        for (int i = 0; i < count; ++i) d[i] = split(n[i]);
        return;
    }
    for (int i = 1; i < count; ++i) FENJIE_EXPECTS(batch_class(n[i - 1]) <= batch_class(n[i]));
    int from = 0;
    for (int k = 0; k < classes52; ++k) {
        int end = from;
        while (end < count && batch_class(n[end]) == k) ++end;
        for (int lo = from; lo < end; lo += lanes::most_numbers) {
            const int size = std::min(end - lo, lanes::most_numbers);
            const ecm_plan& plan = batch_plan(limit_bits52[k]);
            if (ifma_lanes)
                ifma::ecm_split52(16, plan, n + lo, d + lo, size, curves_before_rho);
            else
                avx2::ecm_split(plan, n + lo, d + lo, size, curves_before_rho);
        }
        from = end;
    }
    // From 2^52, in the 63-bit lanes, all together in order of size; rho
    // for what their curves leave.
    if (from == count) return;
    if (ifma_lanes)
        ifma::ecm_split63(batch_setting, n + from, d + from, count - from, curves_before_rho);
    else
        avx2::ecm_split63(batch_setting, n + from, d + from, count - from, curves_before_rho);
}

std::uint64_t split(std::uint64_t n) {
    FENJIE_EXPECTS(n % 2 == 1 && n > trial_bound * trial_bound);
    const int bits = static_cast<int>(std::bit_width(n));
    constexpr int curves = curves_before_rho;
    if (bits <= 53) {
        const std::uint64_t d = hart_where_it_pays(n, bits);
        if (d != 1) return d;
        if (ifma::in_use()) {
            if (n < lanes::limit && bits >= lanes_alone_from) return split_alone_in_lanes(n, bits);
            if (n >= lanes::limit) return split_alone_in_lanes63(n, bits);
        }
        if (avx2::in_use() && n >= avx2::limit) return split_alone_in_avx2_lanes63(n, bits);
        if (avx2::in_use() && n < avx2::limit && bits >= avx2_from_bits) {
            std::uint64_t divisor = 1;
            avx2::ecm_split(avx2_alone_plan(bits), &n, &divisor, 1, curves);  // four curves at once
            return divisor;
        }
        return ecm_split<lazy_ops>(n, scalar_plan_to_53_bits(bits), curves, nullptr, pairs_for(n));
    }
    if (ifma::in_use() && n < lanes::limit63) return split_alone_in_lanes63(n, bits);
    if (avx2::in_use()) return split_alone_in_avx2_lanes63(n, bits);
    return in_ecm_arithmetic(bits, [&]<typename Ops>(Ops) {
        return ecm_split<Ops>(n, plan_from_54_bits(bits), curves, cheap_curve, pairs_for(n));
    });
}

}  // namespace fenjie
