// The binary gcd, and the bisection for the first entry of a list that
// shares a factor with n, against the standard library's gcd.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "arithmetic/gcd.hpp"

namespace {

using namespace fenjie;
using u64 = std::uint64_t;

TEST(Gcd, AgreesWithTheStandardLibrary) {
    // Zeros, powers of two, equal and random values of every size.
    std::mt19937_64 rng(78);
    std::vector<u64> values = {0, 1, 2, 3, 4, 6, 1u << 20, u64{1} << 63, ~u64{0}, ~u64{0} - 1};
    for (int i = 0; i < 200; ++i) values.push_back(rng() >> (rng() % 64));
    for (const u64 a : values)
        for (const u64 b :
             {values[static_cast<std::size_t>(rng() % values.size())], a, rng() >> (rng() % 64)})
            EXPECT_EQ(gcd(a, b), std::gcd(a, b)) << a << ", " << b;
}

// Lists in which each prime of n = 101 * 103 * 107 enters at a random step
// and stays, as the Z of the curves' points do, between entries that share
// nothing with n: the bisection finds the gcd of the first entry a linear
// scan finds, whether that entry is the first, the last or between.
TEST(Gcd, FirstGcdAgreesWithALinearScan) {
    std::mt19937_64 rng(83);
    const u64 primes[] = {101, 103, 107};
    const u64 n = 101 * 103 * 107;
    for (int t = 0; t < 2000; ++t) {
        const u64 count = 1 + rng() % 40;
        u64 enters[3];
        for (u64& e : enters) e = rng() % (count + 10);  // some never do
        enters[t % 3] = rng() % count;                   // one at least does
        std::vector<u64> v;
        for (u64 i = 0; i < count; ++i) {
            u64 x = 0;
            do x = 1 + rng() % 1000000;
            while (std::gcd(x, n) != 1);
            for (int k = 0; k < 3; ++k)
                if (i >= enters[k]) x *= primes[k];
            v.push_back(x);
        }
        u64 expected = 1;
        for (const u64 x : v)
            if ((expected = std::gcd(x, n)) != 1) break;
        EXPECT_EQ(first_gcd(v.data(), static_cast<int>(count), n), expected)
            << "count " << count << " entering at " << enters[0] << ", " << enters[1] << ", "
            << enters[2];
    }
}

}  // namespace
