// The curves the elliptic-curve method tries, modulo small primes in plain
// arithmetic: the table's curves and the family's start where their
// formulas say and have the torsion they promise, and each n picks its own
// curves.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "arithmetic/montgomery.hpp"
#include "curve_reference.hpp"
#include "ecm/curves.hpp"
#include "ecm/generated/torsion_curves.hpp"
#include "reference.hpp"

namespace {

using namespace fenjie;
using namespace fenjie_test;

// Each curve of the table modulo small primes: the engine reads it as the
// plain rationals say; its group order is divisible by 16, as its torsion
// Z/2 x Z/8 promises; its point lies on the curve itself, not on the twist
// (which has no such torsion); and the point is not itself a torsion point.
TEST(Ecm, TableCurvesHaveTorsionSixteenAndAPointOfInfiniteOrder) {
    for (int i = 0; i < torsion_curve_count; ++i) {
        const int k = i + 1;
        int primes = 0;
        bool beyond_torsion = false;
        for (u64 p = 1009; primes < 4; p += 2) {
            if (!prime_by_trial(p)) continue;
            plain_curve c{};
            if (!plain_start({true, static_cast<u64>(i)}, p, c)) continue;
            const u64 A = (4 * c.a24 + p - 2) % p, B = 4 * c.a24 % p;
            if (A == 2 || A == p - 2 || B == 0) continue;  // singular modulo p
            ++primes;
            const montgomery m = mont_setup(p);
            const curve_start start = table_start(m, torsion_curves[i]);
            ASSERT_EQ(start.g, 1u) << "curve " << k << " p " << p;
            EXPECT_EQ(from_mont(start.a24, m), c.a24) << "curve " << k << " p " << p;
            EXPECT_EQ(from_mont(start.x, m), c.x0) << "curve " << k << " p " << p;
            // B v^2 = f(w) has p + 1 + chi(B) sum_w chi(f(w)) points.
            const long long sum =
                static_cast<long long>(curve_points(c.a24, p)) - static_cast<long long>(p) - 1;
            const u64 points =
                static_cast<u64>(static_cast<long long>(p) + 1 + legendre(B, p) * sum);
            EXPECT_EQ(points % 16, 0u) << "curve " << k << " p " << p;
            EXPECT_EQ(legendre(mulmod(curve_rhs(c.x0, A, p), B, p), p), 1)
                << "curve " << k << " p " << p;
            beyond_torsion = beyond_torsion || 16 % point_order(c, p) != 0;
        }
        EXPECT_TRUE(beyond_torsion) << "curve " << k;
    }
}

// The family's curves modulo every prime from 7 to 3000 at which they are
// defined: the engine's start (from its fractions in tn, td, an, ad) is
// the one of the published formulas in plain residues, and the curve on
// which the point lies (B = x0^3 + A x0^2 + x0, so that the point is
// (x0, 1)) has a number of points, counted one x at a time, divisible by
// 12, as its torsion Z/12 promises.  A wrong formula for A, or a point on
// the twist, fails the count at about half of the primes; and the point is
// not itself a torsion point.  The multiples are the first of the family,
// larger ones, and where two engine sequences start.
TEST(Ecm, FamilyCurvesHaveTorsionTwelveAndAPointOfInfiniteOrder) {
    const u64 multiples[] = {
        2, 3, 4, 7, 1000, 65537, family_first(curve_seed(123456789)), family_first(~u64{0}) + 399};
    for (const u64 k : multiples) {
        int primes = 0;
        bool beyond_torsion = false;
        for (u64 p = 7; p < 3000; p += 2) {
            if (!prime_by_trial(p)) continue;
            plain_curve c{};
            const montgomery m = mont_setup(p);
            const curve_start start = family_start(family_multiple(k, m), m);
            if (!plain_start({false, k}, p, c)) continue;
            const u64 A = (4 * c.a24 + p - 2) % p;
            const u64 B = curve_rhs(c.x0, A, p);
            if (A == 2 || A == p - 2 || B == 0) continue;  // singular, or x0 of order 2
            ++primes;
            ASSERT_EQ(start.g, 1u) << "multiple " << k << " p " << p;
            EXPECT_EQ(from_mont(start.a24, m), c.a24) << "multiple " << k << " p " << p;
            EXPECT_EQ(from_mont(start.x, m), c.x0) << "multiple " << k << " p " << p;
            const long long sum =
                static_cast<long long>(curve_points(c.a24, p)) - static_cast<long long>(p) - 1;
            const u64 points =
                static_cast<u64>(static_cast<long long>(p) + 1 + legendre(B, p) * sum);
            EXPECT_EQ(points % 12, 0u) << "multiple " << k << " p " << p;
            beyond_torsion = beyond_torsion || 12 % point_order(c, p) != 0;
        }
        EXPECT_GT(primes, 300) << "multiple " << k;
        EXPECT_TRUE(beyond_torsion) << "multiple " << k;
    }
}

// Each n has its own curves.  The seed is the finaliser of splitmix64, so
// curve_seed(k * 0x9e3779b97f4a7c15) is output k + 1 of splitmix64 started
// at 0, as published with that generator.  Every seed's family start is a
// multiple >= 2 (k = 1 gives no curve) below 2^16 + 2; neighbouring n get
// different seeds, family starts spread over the whole range (4000 of them
// among 2^16 places: about 120 alike by chance, and a seed that kept the
// low bits of n would make far more), and first table curves spread over
// the whole table, none first for more than twice its share.
TEST(Ecm, CurvesAreChosenByTheNumber) {
    for (const u64 seed : {u64{0}, ~u64{0}, curve_seed(0), curve_seed(8472464994202548433u)}) {
        EXPECT_GE(family_first(seed), 2u) << seed;
        EXPECT_LT(family_first(seed), (u64{1} << 16) + 2) << seed;
    }
    EXPECT_EQ(family_first(0), 2u);
    EXPECT_EQ(family_first(~u64{0}), (u64{1} << 16) + 1);

    const struct {
        u64 n, seed;
    } splitmix[] = {{0, 0xe220a8397b1dcdaf},
                    {0x9e3779b97f4a7c15, 0x6e789e6aa1b965f4},
                    {0x3c6ef372fe94f82a, 0x06c45d188009454f},
                    {0xdaa66d2c7ddf743f, 0xf88bb8a8724c81ec}};
    for (const auto& s : splitmix) EXPECT_EQ(curve_seed(s.n), s.seed) << s.n;

    constexpr std::size_t count = 4000;
    constexpr auto table = static_cast<std::size_t>(torsion_curve_count);
    std::set<u64> seeds, starts;
    std::vector<std::size_t> first_table_curve(table);
    for (u64 n = 1000001; n < 1000001 + 2 * count; n += 2) {
        const u64 seed = curve_seed(n);
        seeds.insert(seed);
        starts.insert(family_first(seed));
        ++first_table_curve[seed % table];
    }
    EXPECT_EQ(seeds.size(), count);
    EXPECT_GT(starts.size(), count - 250);
    const std::size_t share = count / table;
    for (std::size_t i = 0; i < table; ++i)
        EXPECT_TRUE(first_table_curve[i] > share / 4 && first_table_curve[i] < 2 * share)
            << "table curve " << i << " first for " << first_table_curve[i] << " of " << count;
}

// The sequence split() walks, each point the one before plus P0, gives the
// curves nth_curve computes alone from each multiple.  Modulo a prime and
// modulo products at the sizes of every arithmetic.
TEST(Ecm, TheWalkedSequenceIsTheSequenceOfMultiples) {
    for (const u64 n :
         {u64{1000003}, u64{1000000007} * 998244353, u64{3037000493} * 3037000453, ~u64{0} - 58}) {
        const montgomery m = mont_setup(n);
        const u64 seed = curve_seed(n);
        for (int table_count = 1; table_count <= max_table_count; ++table_count) {
            curve_sequence walk(m, seed, table_count);
            for (int k = 0; k < 40; ++k) {
                const curve_start walked = walk.next();
                const curve_start alone = nth_curve(m, seed, k, table_count);
                EXPECT_TRUE(walked.a24 == alone.a24 && walked.x == alone.x && walked.g == alone.g)
                    << n << " curve " << k << " of " << table_count << " table curves";
            }
        }
    }
}

// Many starts by one inverse are the starts one at a time: for runs of 1
// to 16 curves of a sequence, and when one curve of the run has no start
// (its denominator made 0, or sharing a factor with n), each its own.
TEST(Ecm, StartsTogetherAreTheStartsOneAtATime) {
    const u64 p = 1000000007, q = 998244353, n = p * q;
    const montgomery m = mont_setup(n);
    curve_sequence walk(m, curve_seed(n), 1);
    curve_fractions f[16];
    for (curve_fractions& c : f) c = walk.next_fractions();
    for (int count = 1; count <= 16; ++count)
        for (int broken = -1; broken < count; ++broken) {
            curve_fractions g[16];
            for (int k = 0; k < count; ++k) g[k] = f[k];
            if (broken >= 0) g[broken].ad = broken % 2 == 0 ? 0 : to_mont(p, m);
            curve_start together[16];
            starts_from_fractions(g, count, m, together);
            for (int k = 0; k < count; ++k) {
                const curve_start alone = start_from_fractions(g[k], m);
                EXPECT_EQ(together[k].g, alone.g) << count << " curves, " << broken << " broken";
                if (alone.g != 1) continue;
                EXPECT_TRUE(together[k].a24 == alone.a24 && together[k].x == alone.x)
                    << "curve " << k << " of " << count << ", " << broken << " broken";
            }
        }
}

}  // namespace
