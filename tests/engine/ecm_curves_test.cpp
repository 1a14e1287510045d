// The curves the elliptic-curve method tries, modulo small primes in plain
// arithmetic: the table's curves and Suyama's start where their formulas
// say, the table's have the torsion they promise, and each n picks its own
// curves.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "curve_reference.hpp"
#include "ecm_curves.hpp"
#include "montgomery.hpp"
#include "reference.hpp"
#include "torsion_curves.hpp"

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

// Suyama's curves modulo small primes: the engine's start, in Montgomery
// form, is the one of the plain formulas (u = sigma^2 - 5, v = 4 sigma,
// a24 = (v - u)^3 (3u + v) / (16 u^3 v), x0 = u^3 / v^3); where a
// denominator vanishes, the engine reports the factor instead.
TEST(Ecm, SuyamaCurvesStartAsThePlainFormulasSay) {
    for (const u64 p : {7ull, 11ull, 1009ull, 65537ull, 1000003ull})
        for (const u64 sigma : {6ull, 7ull, 11ull, 1000ull, 123456789ull, (1ull << 31) + 5}) {
            const montgomery m = mont_setup(p);
            const curve_start start = suyama_start(m, sigma);
            plain_curve c{};
            if (!plain_start({false, sigma}, p, c)) {
                EXPECT_EQ(start.g, p) << "sigma " << sigma << " p " << p;
                continue;
            }
            ASSERT_EQ(start.g, 1u) << "sigma " << sigma << " p " << p;
            EXPECT_EQ(from_mont(start.a24, m), c.a24) << "sigma " << sigma << " p " << p;
            EXPECT_EQ(from_mont(start.x, m), c.x0) << "sigma " << sigma << " p " << p;
        }
}

// Each n has its own sequence of Suyama curves: valid (sigma >= 6) and
// distinct for every seed.  The seed is the finaliser of splitmix64, so
// curve_seed(k * 0x9e3779b97f4a7c15) is output k + 1 of splitmix64 started
// at 0, as published with that generator.  Neighbouring n get different
// seeds, different first Suyama curves, and first table curves spread
// over the whole table, none first for more than twice its share (a seed
// that kept the low bits of n would start odd n on half of it).
TEST(Ecm, CurvesAreChosenByTheNumber) {
    for (const u64 seed : {u64{0}, ~u64{0}, curve_seed(0), curve_seed(8472464994202548433u)}) {
        std::set<u64> seen;
        for (int k = 0; k < 401; ++k) {
            const u64 sigma = ecm_sigma(seed, k);
            EXPECT_GE(sigma, 6u) << k;
            EXPECT_LT(sigma, u64{1} << 32) << k;
            EXPECT_TRUE(seen.insert(sigma).second) << "sigma " << sigma << " again at " << k;
        }
    }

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
        starts.insert(ecm_sigma(seed, 0));
        ++first_table_curve[seed % table];
    }
    EXPECT_EQ(seeds.size(), count);
    EXPECT_EQ(starts.size(), count);
    const std::size_t share = count / table;
    for (std::size_t i = 0; i < table; ++i)
        EXPECT_TRUE(first_table_curve[i] > share / 4 && first_table_curve[i] < 2 * share)
            << "table curve " << i << " first for " << first_table_curve[i] << " of " << count;
}

}  // namespace
