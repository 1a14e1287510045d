// Hart's one-line method on balanced products of the sizes it serves, and
// at its limit; and the same method in the AVX-512 lanes against an exact
// search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <vector>

#include "balanced_semiprimes.hpp"
#include "code_paths.hpp"
#include "lanes/avx2.hpp"
#include "lanes/ifma.hpp"
#include "reference.hpp"
#include "split/hart_one_line.hpp"

namespace {

using namespace fenjie;
using fenjie_test::balanced_semiprimes;
using u64 = std::uint64_t;
using fenjie_test::u128;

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

// Hart's steps in exact 128-bit arithmetic: the first step i <= steps at
// which s = ceil(sqrt(M n i)) leaves a square s^2 - M n i = t^2 with
// gcd(s - t, n) a proper divisor, or 0.
int first_step_that_splits(u64 n, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const u128 x = static_cast<u128>(hart_multiplier * n) * static_cast<u64>(i);
        u64 s = static_cast<u64>(std::sqrt(static_cast<double>(x)));
        while (static_cast<u128>(s) * s < x) ++s;
        while (static_cast<u128>(s - 1) * (s - 1) >= x) --s;
        const u64 m = static_cast<u64>(static_cast<u128>(s) * s - x);
        u64 t = static_cast<u64>(std::sqrt(static_cast<double>(m)));
        while (t * t > m) --t;
        while ((t + 1) * (t + 1) <= m) ++t;
        if (t * t != m) continue;
        const u64 d = std::gcd(s - t, n);
        if (d != 1 && d != n) return i;
    }
    return 0;
}

// Hart's scalar steps stop at the first step that splits n, as the exact
// search finds it, for any count of steps, inside the table of roots and
// past it: a count of steps one short of that step finds nothing (when
// Fermat's step, which comes first, does not split n).  Balanced products
// of 36 to 44 bits, whose first step is often past the table's 2,048
// (as far as each n allows), and
// the largest n each count takes (hart_reach), where x = M n i comes
// closest to 2^63.
TEST(Hart, StopsAtTheFirstStepThatSplitsInsideTheTableAndPastIt) {
    std::mt19937_64 rng(84);
    constexpr int most = 6000;
    int past_table = 0;
    for (const int bits : {36, 40, 42, 44}) {
        for (const u64 n : balanced_semiprimes(bits, 40, rng)) {
            if (fermat_step(n) != 1) continue;
            int reach = most;  // the most steps n allows, up to `most`
            while (n > hart_reach(reach)) --reach;
            const int first = first_step_that_splits(n, reach);
            const int steps = first != 0 ? first : reach;
            const u64 d = hart_one_line(n, steps);
            if (first == 0) {
                EXPECT_EQ(d, 1u) << n;
                continue;
            }
            EXPECT_TRUE(d > 1 && d < n && n % d == 0) << n << " gave " << d << " at " << first;
            if (first > 1) {
                EXPECT_EQ(hart_one_line(n, first - 1), 1u) << n << ", " << first;
            }
            past_table += first > hart_steps;
        }
    }
    EXPECT_GT(past_table, 5);  // the steps past the table were reached
    for (const int steps : {1, 128, 512, hart_steps, 4096, 16384}) {
        const u64 largest = hart_reach(steps) - (hart_reach(steps) % 2 == 0 ? 1 : 0);
        ASSERT_LT(static_cast<u128>(largest) * hart_multiplier * static_cast<u64>(steps),
                  u128{1} << 63);
        const u64 d = hart_one_line(largest, steps);
        EXPECT_TRUE(d == 1 || (d > 1 && d < largest && largest % d == 0)) << steps;
        const int first = first_step_that_splits(largest, steps);
        EXPECT_EQ(d != 1, first != 0 || fermat_step(largest) != 1) << steps;
    }
}

// Hart's method in the lanes of each target (ifma::hart, avx2::hart), which
// promise the same: the path it needs set for each test, skipped where the
// processor lacks it.
struct hart_lanes {
    fenjie::code_path path;
    u64 (*hart)(u64, int);
    int most_steps;
};
void PrintTo(const hart_lanes& lanes, std::ostream* os) {
    *os << fenjie_test::path_name(lanes.path);
}
const hart_lanes each_lanes[] = {
    {fenjie::code_path::avx512_ifma, &fenjie::ifma::hart, fenjie::ifma::hart_most_steps},
    {fenjie::code_path::avx2, &fenjie::avx2::hart, fenjie::avx2::hart_most_steps}};

class HartLanes : public testing::TestWithParam<hart_lanes> {
protected:
    void SetUp() override {
        if (!fenjie::set_code_path(GetParam().path))
            GTEST_SKIP() << fenjie_test::lacking(GetParam().path);
    }
    void TearDown() override { fenjie::set_code_path(fenjie::best_code_path()); }
    u64 hart(u64 n, int steps) const { return GetParam().hart(n, steps); }
};

// The lanes find a divisor wherever the exact search finds one within the
// steps given, and return only proper divisors, on balanced products from
// 30 bits to 52, where M n i passes 2^64 after the first few hundred
// steps; and, given the steps before the first that splits (rounded down
// to the eight the lanes take at once), they find nothing.  A few steps in
// 10^4 may be missed, or an s one too large found early, where sqrt(M n i)
// lies that close to an integer (lanes/ifma/hart.cpp, lanes/avx2/hart.cpp),
// so one miss and one early find in all are allowed; a wrong step, a lane
// out of place, a wrong wrap or a square root wrong would miss many.
TEST_P(HartLanes, FindWhatTheExactStepsFind) {
    std::mt19937_64 rng(83);
    constexpr int steps = 3000;  // past the table of roots, and not a multiple of 8
    int misses = 0, early = 0, found = 0;
    for (const int bits : {30, 34, 38, 42, 46, 50, 52}) {
        for (const u64 n : balanced_semiprimes(bits, 40, rng)) {
            const u64 d = hart(n, steps);
            ASSERT_TRUE(d == 1 || (d > 1 && d < n && n % d == 0)) << n << " gave " << d;
            const int first = first_step_that_splits(n, steps);
            if (first != 0 && d == 1) ++misses;
            found += first != 0;
            const int before = (first - 1) / 8 * 8;
            if (first > 8 && fermat_step(n) == 1 && hart(n, before) != 1) ++early;
        }
    }
    EXPECT_LE(misses, 1);
    EXPECT_LE(early, 1);
    EXPECT_GT(found, 100);  // most of the 280: the check has something to check
}

// Near-squares by Fermat's step, the product that Hart's scalar steps leave
// to the curves after 2,610 steps, and the largest n the lanes take.
TEST_P(HartLanes, FindNearSquaresAndLateSteps) {
    EXPECT_EQ(hart(u64{52889} * 52951, 8), 52889u);
    ASSERT_EQ(first_step_that_splits(u64{114277} * 122753, 4096), 2610);
    EXPECT_EQ(hart(u64{114277} * 122753, 2048), 1u);
    EXPECT_EQ(hart(u64{114277} * 122753, 2600), 1u);
    const u64 d = hart(u64{114277} * 122753, 2616);
    EXPECT_TRUE(d == 114277 || d == 122753) << d;
    const u64 largest = (u64{1} << 52) - 1;  // 3 * 5 * 53 * 157 * 1613 * 2731 * 8191
    const u64 e = hart(largest, GetParam().most_steps);
    EXPECT_TRUE(e > 1 && e < largest && largest % e == 0) << e;
}

// Primes near 2^51, which no step splits, through every step the lanes
// take, where x = M n i wraps modulo 2^64 thousands of times and s passes
// 2^37: each gives 1 (a wrong m that passed for a square would give a
// gcd of 1 or n, never a divisor, so this checks the loop's end and that
// nothing past it is read).
TEST_P(HartLanes, FindNothingInPrimesThroughTheirMostSteps) {
    for (const u64 p : {u64{2251799813685269}, u64{2251799813685313}})
        EXPECT_EQ(hart(p, GetParam().most_steps), 1u) << p;
}

INSTANTIATE_TEST_SUITE_P(, HartLanes, testing::ValuesIn(each_lanes),
                         [](const testing::TestParamInfo<hart_lanes>& info) {
                             return fenjie_test::path_name(info.param.path);
                         });

}  // namespace
