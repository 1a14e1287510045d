// The AVX2 lanes from 2^52 to 2^64 (src/engine/lanes/avx2/arithmetic63.hpp,
// ecm63.hpp), below the driver:
//   - each arithmetic in four, eight and sixteen lanes, and lazy63 in the
//     mixed lanes (a register and a scalar word), against the scalar
//     arithmetic it mirrors (exact_ops, half_lazy_ops, lazy_ops), value
//     for value, exact64 to 2^64 - 1, at the edges of its operands and
//     moduli, and against plain residues;
//   - stage 1 in the lanes against the scalar ladder in the mirrored
//     arithmetic, the points' X and Z value for value;
//   - each lane's whole curve against the scalar stages: what it finds is
//     what they find, in four, five (mixed), eight and twelve lanes,
//     whatever the other lanes hold;
//   - stage 2's product of pairs for the scalar curves, made in the lanes,
//     against the scalar product;
//   - ecm_try63 and ecm_split63: proper divisors, or 1 where the curves
//     given run out.
// The answers through the whole engine on this path are avx2_lanes_test's.
// Skipped, saying why, where the processor lacks AVX2; the emulated build
// runs them on any processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "balanced_semiprimes.hpp"
#include "code_paths.hpp"
#include "ecm/compiled.hpp"
#include "ecm/curve_arithmetic.hpp"
#include "ecm/ecm.hpp"
#include "lanes/avx2.hpp"
#include "lanes/avx2/arithmetic63.hpp"
#include "lanes/avx2/ecm63.hpp"
#include "lanes/avx2/mixed63.hpp"
#include "reference.hpp"
#include "seeded_numbers.hpp"
#include "split/split.hpp"
#include <fenjie/factorize.hpp>

namespace {

using fenjie::code_path;
using fenjie::montgomery;
using u64 = std::uint64_t;
using fenjie_test::of_bits;
using fenjie_test::rng;

#ifdef FENJIE_LONG_TESTS
constexpr int scale = 50;
#else
constexpr int scale = 1;
#endif

class Avx2WideLanes : public testing::Test {
protected:
    void SetUp() override {
        if (!fenjie::set_code_path(code_path::avx2))
            GTEST_SKIP() << fenjie_test::lacking(code_path::avx2);
    }
    void TearDown() override { fenjie::set_code_path(fenjie::best_code_path()); }
};

#if defined(FENJIE_AVX2_LANES)

namespace avx2 = fenjie::avx2;

// The moduli of L's lanes as its arithmetic takes them: registers of
// words, or a register and scalar words beside it (lanes/avx2/mixed63.hpp),
// whose scalar lanes take the scalar arithmetic of ms.
template <typename L>
struct lane_moduli {
    [[FENJIE_AVX2]] static avx2::modulus63<L> load(const u64* n, const u64* ninv,
                                                   const montgomery*) {
        return avx2::load_modulus63<L>(n, ninv);
    }
};
template <int S>
struct lane_moduli<avx2::words_and_scalars<S>> {
    [[FENJIE_AVX2]] static avx2::mixed_modulus<S> load(const u64* n, const u64* ninv,
                                                       const montgomery* ms) {
        avx2::mixed_modulus<S> m{avx2::load_modulus63<avx2::words<1>>(n, ninv), {}};
        for (int i = 0; i < S; ++i) m.s[i] = &ms[4 + i];
        return m;
    }
};

// The sum, difference, product, square and reduction of a and b in each of
// L's lanes, in the arithmetic Ops, and the lanes of a or b by take_b.
template <typename L, template <typename> class Ops>
[[FENJIE_AVX2]] void operations(const u64* n, const u64* ninv, const montgomery* ms, const u64* a,
                                const u64* b, std::uint32_t take_b, u64* sum, u64* difference,
                                u64* product, u64* square, u64* reduced, u64* selected) {
    using arithmetic = Ops<L>;
    const auto m = lane_moduli<L>::load(n, ninv, ms);
    const typename L::vec x = L::load(a), y = L::load(b);
    L::store(sum, arithmetic::add(x, y, m));
    L::store(difference, arithmetic::sub(x, y, m));
    L::store(product, arithmetic::mul(x, y, m));
    L::store(square, arithmetic::sqr(x, m));
    L::store(reduced, arithmetic::reduce(x, m));
    L::store(selected, L::select(take_b, x, y));
}

// Each lane modulo its own n from 2^52 to the arithmetic's bound (and the
// two ends), operands anywhere in what the scalar arithmetic takes (below
// n for exact_ops, below 2n for the lazy ones: 0, 1, n - 1, n, 2n - 1, the
// values around 2^32 where the high half begins, multiples of 2^32, and
// random ones); every
// result the scalar arithmetic's own, and the product's and the square's
// residues right.  For lazy_ops a product also takes the sums it would
// take (below 4n).
template <typename L, template <typename> class Ops, typename Scalar>
void expect_arithmetic(u64 seed) {
    using fenjie_test::mulmod;
    constexpr int w = L::width;
    constexpr int top = Ops<L>::modulus_bits;
    const bool lazy = Scalar::modulus_bits < 64;
    rng g(seed);
    for (int round = 0; round < 1500 * scale; ++round) {
        u64 n[16], ninv[16], a[16], b[16], a2[16], b2[16];
        montgomery ms[16];
        for (int i = 0; i < w; ++i) {
            n[i] = of_bits(g, 53 + static_cast<int>(g() % static_cast<u64>(top - 52))) | 1;
            // The ends of the moduli, in the first lane and in the last (a
            // scalar one in the mixed lanes).
            const int end = i == 0 ? round % 30 : i == w - 1 ? (round + 15) % 30 : 30;
            if (end == 0) n[i] = (u64{1} << 52) + 1;
            if (end == 1) n[i] = top == 64 ? ~u64{0} : (u64{1} << top) - 1;
            if (end == 2 && top == 64) n[i] = (u64{1} << 63) + 1;
            ms[i] = fenjie::mont_setup(n[i]);
            ninv[i] = ms[i].ninv;
            const u64 below = lazy ? 2 * n[i] : n[i];  // the operands the arithmetic takes
            auto value = [&](int kind) -> u64 {
                switch (kind) {
                case 0:
                    return 0;
                case 1:
                    return 1;
                case 2:
                    return n[i] - 1;
                case 3:
                    return lazy ? n[i] : n[i] - 2;
                case 4:
                    return below - 1;
                case 5:
                    return (u64{1} << 32) - 1 + g() % 2;
                case 6:  // a low half of zeros: a product whose low half is too
                    return fenjie_test::uniform_in(g, 0, below - 1) & ~u64{0xffffffff};
                default:
                    return fenjie_test::uniform_in(g, 0, below - 1);
                }
            };
            a[i] = value(static_cast<int>(g() % 10));
            b[i] = value(static_cast<int>(g() % 10));
        }
        u64 sum[16], difference[16], product[16], square[16], reduced[16], selected[16];
        const auto take_b = static_cast<std::uint32_t>(g() & L::all);
        operations<L, Ops>(n, ninv, ms, a, b, take_b, sum, difference, product, square, reduced,
                           selected);
        // lazy_ops takes sums into its products: the products of the sums.
        u64 sum_product[16], unused[16];
        for (int i = 0; i < w; ++i) a2[i] = sum[i], b2[i] = difference[i];
        if (Scalar::modulus_bits <= fenjie::lazy_ops::modulus_bits)
            operations<L, Ops>(n, ninv, ms, a2, b2, 0, unused, unused, sum_product, unused, unused,
                               unused);
        for (int i = 0; i < w; ++i) {
            const montgomery m = fenjie::mont_setup(n[i]);
            const u64 r = (0 - n[i]) % n[i];  // 2^64 mod n
            const std::string what = "n " + std::to_string(n[i]) + ", a " + std::to_string(a[i]) +
                                     ", b " + std::to_string(b[i]) + " in lane " +
                                     std::to_string(i) + " of " + std::to_string(w);
            ASSERT_EQ(sum[i], Scalar::add(a[i], b[i], m)) << what;
            ASSERT_EQ(difference[i], Scalar::sub(a[i], b[i], m)) << what;
            ASSERT_EQ(product[i], Scalar::mul(a[i], b[i], m)) << what;
            ASSERT_EQ(square[i], Scalar::mul(a[i], a[i], m)) << what;
            ASSERT_EQ(reduced[i], Scalar::reduce(a[i], m)) << what;
            ASSERT_EQ(selected[i], (take_b >> i) & 1 ? b[i] : a[i]) << what << ", selected";
            ASSERT_LT(reduced[i], n[i]) << what;
            ASSERT_EQ(mulmod(product[i] % n[i], r, n[i]), mulmod(a[i], b[i], n[i])) << what;
            ASSERT_EQ(mulmod(square[i] % n[i], r, n[i]), mulmod(a[i], a[i], n[i])) << what;
            if (Scalar::modulus_bits <= fenjie::lazy_ops::modulus_bits) {
                ASSERT_EQ(sum_product[i], Scalar::mul(sum[i], difference[i], m)) << what;
            }
        }
    }
}

TEST_F(Avx2WideLanes, ArithmeticIsTheScalarOneInEveryWidth) {
    using fenjie::exact_ops;
    using fenjie::half_lazy_ops;
    using fenjie::lazy_ops;
    expect_arithmetic<avx2::words<1>, avx2::exact63, exact_ops>(1);
    expect_arithmetic<avx2::words<2>, avx2::exact63, exact_ops>(2);
    expect_arithmetic<avx2::words<4>, avx2::exact63, exact_ops>(3);
    expect_arithmetic<avx2::words<1>, avx2::half_lazy63, half_lazy_ops>(4);
    expect_arithmetic<avx2::words<4>, avx2::half_lazy63, half_lazy_ops>(5);
    expect_arithmetic<avx2::words<1>, avx2::exact64, exact_ops>(8);
    expect_arithmetic<avx2::words<4>, avx2::exact64, exact_ops>(9);
    expect_arithmetic<avx2::words<1>, avx2::lazy63, lazy_ops>(6);
    expect_arithmetic<avx2::words<4>, avx2::lazy63, lazy_ops>(7);
    // One register and a scalar word beside it, as a number alone runs them.
    expect_arithmetic<avx2::words_and_scalars<avx2::mixed63 - 4>, avx2::mixed_lazy63, lazy_ops>(10);
}

// Stage 1 of the plan in L's lanes in the arithmetic Ops, each lane
// modulo n (all alike, as for a number alone, or each its own).
template <typename L, template <typename> class Ops>
[[FENJIE_AVX2]] void lanes_stage1(const fenjie::ecm_plan& plan, const u64* n, const u64* ninv,
                                  const u64* one, const u64* a24, const u64* x, u64* out_x,
                                  u64* out_z) {
    using arithmetic = Ops<L>;
    const avx2::modulus63<L> m = avx2::load_modulus63<L>(n, ninv);
    const avx2::stages::unit_curve<L, arithmetic, avx2::modulus63<L>> curve{L::load(a24),
                                                                            L::load(x), m};
    const auto p = avx2::stages::stage1<L>(plan, {curve.x, L::load(one)}, curve);
    L::store(out_x, p.x);
    L::store(out_z, p.z);
}

// Sixteen lanes, each modulo its own n of 53 bits to the arithmetic's
// bound, on random curves: every lane's X and Z those of the scalar ladder
// (ecm_stage1) in the mirrored arithmetic.
template <template <typename> class Ops, typename Scalar>
void expect_stage1(const fenjie::ecm_plan& plan, u64 seed) {
    constexpr int top = Ops<avx2::words<1>>::modulus_bits;
    rng g(seed);
    for (int round = 0; round < 3 * scale; ++round) {
        u64 n[16], ninv[16], one[16], a24[16], x[16], px[16], pz[16];
        montgomery m[16];
        for (int i = 0; i < 16; ++i) {
            n[i] = of_bits(g, 53 + static_cast<int>(g() % static_cast<u64>(top - 52))) | 1;
            m[i] = fenjie::mont_setup(n[i]);
            ninv[i] = m[i].ninv;
            one[i] = m[i].one;
            a24[i] = g() % n[i];
            x[i] = g() % n[i];
        }
        lanes_stage1<avx2::words<4>, Ops>(plan, n, ninv, one, a24, x, px, pz);
        for (int i = 0; i < 16; ++i) {
            const fenjie::xz_point p =
                fenjie::ecm_stage1<Scalar, 1>(m[i], plan, {a24[i]}, {x[i]})[0];
            EXPECT_EQ(px[i], p.x) << "n " << n[i] << ", B1 " << plan.b1 << ", lane " << i;
            EXPECT_EQ(pz[i], p.z) << "n " << n[i] << ", B1 " << plan.b1 << ", lane " << i;
        }
    }
}

TEST_F(Avx2WideLanes, StageOneIsTheScalarLadder) {
    using fenjie::plan_for;
    expect_stage1<avx2::exact63, fenjie::exact_ops>(plan_for<50, 2500>, 11);
    expect_stage1<avx2::exact63, fenjie::exact_ops>(plan_for<150, 10000>, 12);
    expect_stage1<avx2::exact64, fenjie::exact_ops>(plan_for<150, 10000>, 15);
    expect_stage1<avx2::half_lazy63, fenjie::half_lazy_ops>(plan_for<150, 7000>, 13);
    expect_stage1<avx2::lazy63, fenjie::lazy_ops>(plan_for<100, 5000>, 14);
}

// What the scalar stages in exact_ops find on the curve s: the gcd of
// stage 1's Z when that is not 1, else stage 2's answer; `found` is the
// lane's, whose one gcd of everything is a multiple of stage 1's (and
// equal to stage 2's, unless a point's Z shares a factor with n, which
// the scalar stage 2 reports by that factor alone).  Counts which was met.
struct tally {
    int stage1 = 0, stage2 = 0, nothing = 0;
};
void expect_lane_is_scalar(const fenjie::ecm_plan& plan, const montgomery& m,
                           const fenjie::curve_start& s, u64 found, tally& t,
                           const std::string& what) {
    using fenjie::exact_ops;
    const fenjie::xz_point p = fenjie::ecm_stage1<exact_ops, 1>(m, plan, {s.a24}, {s.x})[0];
    const u64 g1 = std::gcd(p.z, m.n);
    if (g1 != 1) {
        ++t.stage1;
        EXPECT_EQ(found % g1, 0u) << what << ": stage 1 found " << g1;
        return;
    }
    const u64 g2 = fenjie::ecm_stage2<exact_ops>(m, plan, s.a24, p);
    ++(g2 == 1 ? t.nothing : t.stage2);
    EXPECT_EQ(found % g2, 0u) << what << ": stage 2, scalar " << g2;
    if (g2 == 1) {
        EXPECT_EQ(found, 1u) << what << ": the scalar stages found nothing";
    }
}

// Each round's lanes in four, eight and twelve, as ecm63.cpp chooses their
// arithmetic by the largest modulus: a group of 53 to 60 bits runs lazy, one
// to 62 half lazy, one with a 63-bit modulus exact63, one with a 64-bit
// modulus exact64.
template <int Width>
void run_round(const fenjie::ecm_plan& plan, const fenjie::curves63& c, u64* found) {
    u64 largest = 0;
    for (int i = 0; i < Width; ++i) largest = std::max(largest, c.n[i]);
    const int bits = static_cast<int>(std::bit_width(largest));
    using L = avx2::words_of_width<Width>;
    if (bits <= 60)
        avx2::run63_in<L, avx2::lazy63>(plan, c, found);
    else if (bits <= 62)
        avx2::run63_in<L, avx2::half_lazy63>(plan, c, found);
    else if (bits <= 63)
        avx2::run63_in<L, avx2::exact63>(plan, c, found);
    else
        avx2::run63_in<L, avx2::exact64>(plan, c, found);
}

TEST_F(Avx2WideLanes, EachLaneIsTheScalarCurve) {
    using fenjie::plan_for;
    tally t;
    rng g(21);
    const fenjie::ecm_plan* plans[] = {&plan_for<50, 2500>, &plan_for<100, 5000>,
                                       &plan_for<150, 10000>};
    for (const int top : {60, 62, 63, 64})
        for (const fenjie::ecm_plan* plan : plans)
            for (int group = 0; group < 2 * scale; ++group) {
                constexpr int width = avx2::wide63;
                montgomery m[width]{};
                std::optional<fenjie::curve_sequence> sequence[width];
                for (int i = 0; i < width; ++i) {
                    const int bits =
                        i == 0 ? top : 53 + static_cast<int>(g() % static_cast<u64>(top - 52));
                    // Balanced products mostly fail, so that stage 2 and
                    // nothing are met; rough composites mostly find.
                    const u64 n =
                        i % 2 == 0 ? fenjie_test::balanced_semiprimes(bits, 1, g)[0]
                                   : fenjie_test::rough_composite(g, bits, fenjie::trial_bound + 1);
                    m[i] = fenjie::mont_setup(n);
                    sequence[i].emplace(m[i], fenjie::curve_seed(n), 1);
                }
                for (int k = 0; k < 4; ++k) {
                    fenjie::curve_start s[width]{};
                    fenjie::curves63 c{}, rotated{};
                    for (int i = 0; i < width; ++i) {
                        s[i] = sequence[i]->next();
                        const fenjie::curve_start start =
                            s[i].g == 1 ? s[i] : fenjie::curve_start{0, 0, 1};
                        fenjie::set_lane63(c, i, m[i], start);
                        fenjie::set_lane63(rotated, (i + 4) % width, m[i], start);
                    }
                    u64 found[width], eight[width], moved[width], four[width], four_moved[width];
                    run_round<avx2::wide63>(*plan, c, found);
                    run_round<8>(*plan, c, eight);
                    run_round<avx2::wide63>(*plan, rotated, moved);
                    // Four lanes: c's first four, and through the rotation its last four.
                    run_round<avx2::narrow63>(*plan, c, four);
                    run_round<avx2::narrow63>(*plan, rotated, four_moved);
                    // Five, mixed, below 2^60 only: c's first five, and through
                    // the rotation its last four and first one.
                    u64 five[width], five_moved[width];
                    if (top == 60) {
                        avx2::run_mixed63<avx2::mixed63 - 4>(*plan, c, five);
                        avx2::run_mixed63<avx2::mixed63 - 4>(*plan, rotated, five_moved);
                    }
                    for (int i = 0; i < width; ++i) {
                        if (s[i].g != 1) continue;
                        const std::string what = "n " + std::to_string(m[i].n) + " curve " +
                                                 std::to_string(k) + " lane " + std::to_string(i);
                        expect_lane_is_scalar(*plan, m[i], s[i], found[i], t, what);
                        if (i < 8) {
                            EXPECT_EQ(eight[i], found[i]) << what << " in eight lanes";
                        }
                        EXPECT_EQ(moved[(i + 4) % width], found[i]) << what << " moved";
                        if (i < 4) {
                            EXPECT_EQ(four[i], found[i]) << what << " in four lanes";
                        }
                        if ((i + 4) % width < 4) {
                            EXPECT_EQ(four_moved[(i + 4) % width], found[i])
                                << what << " in four lanes, moved";
                        }
                        if (top == 60 && i < avx2::mixed63) {
                            EXPECT_EQ(five[i], found[i]) << what << " in five mixed lanes";
                        }
                        if (top == 60 && (i + 4) % width < avx2::mixed63) {
                            EXPECT_EQ(five_moved[(i + 4) % width], found[i])
                                << what << " in five mixed lanes, moved";
                        }
                    }
                }
            }
    EXPECT_GT(t.stage1, 0);
    EXPECT_GT(t.stage2, 0);
    EXPECT_GT(t.nothing, 0);
}

// The lanes' product of a scalar curve's pairs is the scalar product, for
// every plan the engine runs, moduli of 53 to 64 bits (any odd n, not only
// primes; 2^52 + 1 and 2^64 - 1 among them), values below 2n as the lazy
// arithmetics leave them (below n where n passes 2^63), and the layouts of
// one curve and of two in lockstep; so a giant's mask of babies that
// missed or added a pair shows here.
TEST_F(Avx2WideLanes, PairProductIsTheScalarOne) {
    using fenjie::plan_for;
    using fenjie::ecm_detail::values_of;
    const fenjie::ecm_plan* plans[] = {&plan_for<50, 2500>, &plan_for<100, 5000>,
                                       &plan_for<125, 6000>, &plan_for<150, 7000>,
                                       &plan_for<150, 10000>};
    rng g(41);
    for (const fenjie::ecm_plan* plan : plans)
        for (const int bits : {53, 56, 60, 61, 62, 63, 64})
            for (int round = 0; round < 4 * scale; ++round) {
                u64 n = of_bits(g, bits) | 1;
                if (round == 0 && bits == 53) n = (u64{1} << 52) + 1;
                if (round == 0 && bits == 64) n = ~u64{0};
                const montgomery m = fenjie::mont_setup(n);
                const u64 below = bits <= 63 ? 2 * n : n;
                values_of<2> x[fenjie::ecm_detail::points_most];
                values_of<1> reduced[fenjie::ecm_detail::points_most];
                for (int k = 0; k < fenjie::ecm_detail::babies + plan->giants; ++k) {
                    for (u64& v : x[k]) v = g() % below;
                    reduced[k][0] = x[k][1] % n;
                }
                const u64 z = g() % below;
                const u64 expected = fenjie::ecm_detail::pair_product<fenjie::exact_ops, 1>(
                    *plan, reduced, {z % n}, m)[0];
                EXPECT_EQ(avx2::pair_product(*plan, &x[0][1], 2, z, m), expected)
                    << "n " << n << ", B1 " << plan->b1 << ", B2 " << plan->b2;
                values_of<1> alone[fenjie::ecm_detail::points_most];
                for (int k = 0; k < fenjie::ecm_detail::babies + plan->giants; ++k)
                    alone[k][0] = x[k][1];
                EXPECT_EQ(avx2::pair_product(*plan, &alone[0][0], 1, z, m), expected)
                    << "n " << n << ", B1 " << plan->b1 << ", B2 " << plan->b2 << ", one curve";
            }
}

// ecm_try63 and ecm_split63 on their own: every divisor proper, for
// numbers of mixed sizes and settings in one call, one number alone that
// skips the curves its caller ran, and with curves too few, 1 from
// ecm_try63 and rho's divisor from ecm_split63.
TEST_F(Avx2WideLanes, TryAndSplitGiveProperDivisors) {
    using fenjie::plan_for;
    rng g(31);
    std::vector<u64> n;
    for (int i = 0; i < 40; ++i)
        n.push_back(fenjie_test::rough_composite(g, 53 + i % 11, fenjie::trial_bound + 1));
    for (const u64 b : fenjie_test::balanced_semiprimes(63, 10, g)) n.push_back(b);
    for (const u64 b : fenjie_test::balanced_semiprimes(64, 10, g)) n.push_back(b);
    for (int i = 0; i < 10; ++i)
        n.push_back(fenjie_test::rough_composite(g, 64, fenjie::trial_bound + 1));
    std::sort(n.begin(), n.end());
    const fenjie::lanes::setting63_of setting = [](u64 number) -> fenjie::lanes::setting63 {
        const int bits = static_cast<int>(std::bit_width(number));
        return {bits < 58 ? &plan_for<100, 5000> : &plan_for<150, 10000>,
                bits == 53 ? nullptr : &plan_for<50, 2500>};
    };
    const int count = static_cast<int>(n.size());
    std::vector<u64> d(n.size());
    for (const int width : {avx2::narrow63, 8, avx2::wide63}) {
        avx2::ecm_try63(width, setting, n.data(), d.data(), count, 400, 0);
        for (std::size_t i = 0; i < n.size(); ++i)
            EXPECT_TRUE(d[i] > 1 && d[i] < n[i] && n[i] % d[i] == 0) << n[i] << ": " << d[i];
    }
    for (const int curves : {1, fenjie::curves_before_rho}) {
        avx2::ecm_split63(setting, n.data(), d.data(), count, curves);
        for (std::size_t i = 0; i < n.size(); ++i)
            EXPECT_TRUE(d[i] > 1 && d[i] < n[i] && n[i] % d[i] == 0)
                << n[i] << ": " << d[i] << " after " << curves << " curves";
    }
    // Two primes near 2^31.5 whose product needs more than a few curves:
    // with room for one round it may be left at 1; with room for many,
    // after skipping ten, it is split.
    const u64 hard = 8824013369279329633u;
    u64 found = 0;
    avx2::ecm_try63(8, setting, &hard, &found, 1, 11, 10);
    EXPECT_TRUE(found == 1 || (found > 1 && found < hard && hard % found == 0)) << found;
    avx2::ecm_try63(avx2::wide63, setting, &hard, &found, 1, 400, 10);
    EXPECT_TRUE(found > 1 && found < hard && hard % found == 0) << found;
    // Numbers below 2^60 in the mixed rounds of five, several at once and
    // one alone, as split.cpp runs them.
    std::vector<u64> below60;
    for (const u64 number : n)
        if (number < fenjie::lazy_limit) below60.push_back(number);
    std::vector<u64> d60(below60.size());
    avx2::ecm_try63(avx2::mixed63, setting, below60.data(), d60.data(),
                    static_cast<int>(below60.size()), 400, 0);
    for (std::size_t i = 0; i < below60.size(); ++i)
        EXPECT_TRUE(d60[i] > 1 && d60[i] < below60[i] && below60[i] % d60[i] == 0)
            << below60[i] << ": " << d60[i] << " in rounds of five";
    const u64 hard60 = fenjie_test::balanced_semiprimes(60, 1, g)[0];
    found = 0;
    avx2::ecm_try63(avx2::mixed63, setting, &hard60, &found, 1, 6, 1);
    EXPECT_TRUE(found == 1 || (found > 1 && found < hard60 && hard60 % found == 0)) << found;
    avx2::ecm_try63(avx2::mixed63, setting, &hard60, &found, 1, 400, 1);
    EXPECT_TRUE(found > 1 && found < hard60 && hard60 % found == 0) << found;
    // The same in rounds of four, as a number alone runs them (split.cpp).
    found = 0;
    avx2::ecm_try63(avx2::narrow63, setting, &hard, &found, 1, 6, 2);
    EXPECT_TRUE(found == 1 || (found > 1 && found < hard && hard % found == 0)) << found;
    avx2::ecm_try63(avx2::narrow63, setting, &hard, &found, 1, 400, 2);
    EXPECT_TRUE(found > 1 && found < hard && hard % found == 0) << found;
}

#endif

}  // namespace
