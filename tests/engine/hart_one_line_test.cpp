// Hart's one-line method on balanced products of the sizes it serves, and
// at its limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "balanced_semiprimes.hpp"
#include "hart_one_line.hpp"
#include "reference.hpp"

namespace {

using namespace fenjie;
using fenjie_test::balanced_semiprimes;
using u64 = std::uint64_t;

// Hart's method returns proper divisors or, when its steps run out, 1; on
// balanced products of the sizes it serves it nearly always finds one
// (a step or a bound wrong would lose many), and it finds some of every
// size up to its limit.
TEST(Hart, FindsProperDivisorsOrNothing) {
    std::mt19937_64 rng(82);
    for (const int bits : {20, 24, 28, 30, 32, 34, 38, 42}) {
        int found = 0;
        const std::vector<u64> v = balanced_semiprimes(bits, 300, rng);
        for (const u64 n : v) {
            const u64 d = hart_one_line(n);
            if (d == 1) continue;
            ASSERT_TRUE(d > 1 && d < n && n % d == 0) << n << " gave " << d;
            ++found;
        }
        // Measured: all 300 up to 34 bits, 288 at 38, 221 at 42.
        if (bits <= 32)
            EXPECT_GE(found, 290) << bits << " bits";
        else if (bits <= 34)
            EXPECT_GE(found, 270) << bits << " bits";
        else
            EXPECT_GT(found, 0) << bits << " bits";
    }
    // Squares and the largest n it takes.
    EXPECT_EQ(hart_one_line(u64{65521} * 65521), 65521u);
    const u64 largest = hart_limit / hart_multiplier - 1;
    const u64 d = hart_one_line(largest);
    EXPECT_TRUE(d == 1 || (d > 1 && d < largest && largest % d == 0));
}

// Products of two close primes, q - p from just above sqrt(p / 15), where
// Hart's steps stop finding them early (2800525439 = 52889 * 52951 was
// the slowest product below 2^32), to below sqrt(8p), where Fermat's step
// still does: that step gives p itself.  Near 2^28, 2^32 and 2^34.
TEST(Hart, FindsNearSquaresByFermatsStep) {
    EXPECT_EQ(hart_one_line(u64{52889} * 52951), 52889u);
    for (const u64 start : {u64{16411}, u64{65537}, u64{131011}}) {
        int products = 0;
        for (u64 p = start; products < 40; p += 2) {
            if (!fenjie_test::prime_by_trial(p)) continue;
            for (u64 q = p + 2; (q - p) * (q - p) < 8 * p; q += 2) {
                if ((q - p) * (q - p) * 15 < p || !fenjie_test::prime_by_trial(q)) continue;
                EXPECT_EQ(hart_one_line(p * q), p) << p << " * " << q;
                ++products;
            }
        }
    }
}

}  // namespace
