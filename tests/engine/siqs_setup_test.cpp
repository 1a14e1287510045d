// The quadratic sieve's set-up against plain references: the remainder
// of a 128-bit number by a small prime, the square roots and rounded
// logarithms of the factor base, the factor base itself, and the choice of
// the multiplier by Knuth and Schroeppel's rule written out in full.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "reference.hpp"
#include "siqs/factor_base.hpp"
#include "siqs/modular.hpp"
#include "siqs/multiplier.hpp"
#include "siqs/siqs.hpp"
#include "siqs/workspace.hpp"

namespace {

namespace siqs = fenjie::siqs;
using siqs::u128;
using u64 = std::uint64_t;
using fenjie_test::decimal128;

siqs::workspace w;  // too large for a stack

// a^e mod p by plain remainders.
std::uint32_t power(std::uint32_t a, std::uint32_t e, std::uint32_t p) {
    u64 r = 1, b = a % p;
    for (; e != 0; e >>= 1, b = b * b % p)
        if ((e & 1) != 0) r = r * b % p;
    return static_cast<std::uint32_t>(r);
}

u128 random128(std::mt19937_64& g) { return u128{g()} << 64 | g(); }

// The remainder by Barrett's steps is the plain one for every prime the
// factor base draws from, on the ends of the range, the words' edges,
// multiples of p and their neighbours, and random numbers of every size.
TEST(SiqsSetUp, RemainderOfTwoWordsIsThePlainOne) {
    std::mt19937_64 g(3);
    for (int i = 0; i < siqs::odd_primes.count; ++i) {
        const std::uint32_t p = siqs::odd_primes.prime[i];
        const u64 m = siqs::barrett_factor(p);
        const u128 big = ~u128{0} / p * p;
        for (const u128 v :
             {u128{0}, u128{1}, u128{p - 1}, u128{p}, ~u128{0}, u128{1} << 64, (u128{1} << 64) - 1,
              big, big - 1, big + 1, random128(g) >> (g() % 128), random128(g)})
            ASSERT_EQ(siqs::mod_small(v, p, m), siqs::mod_small(v, p))
                << decimal128(v) << " mod " << p;
    }
}

// For every prime below 2^14, every residue of the small ones and a
// sample of the others' with every square among them: a square gets a
// root, anything else 0 (Euler's criterion decides which).  The rounded
// logarithm is the one of double precision.
TEST(SiqsSetUp, SquareRootsAndLogarithmsOfEveryFactorBasePrime) {
    std::mt19937_64 g(5);
    for (int i = 0; i < siqs::odd_primes.count; ++i) {
        const std::uint32_t p = siqs::odd_primes.prime[i];
        const u64 m = siqs::barrett_factor(p);
        ASSERT_EQ(siqs::rounded_log2(p), std::lround(std::log2(static_cast<double>(p)))) << p;
        const auto check = [p, m](std::uint32_t r) {
            const std::uint32_t root = siqs::square_root_or_zero(r, p, m);
            if (power(r, (p - 1) / 2, p) == 1)
                ASSERT_TRUE(root != 0 && root < p && u64{root} * root % p == r)
                    << r << " mod " << p << " gave " << root;
            else
                ASSERT_EQ(root, 0u) << r << " mod " << p;
        };
        if (p < 1024) {
            for (std::uint32_t r = 1; r < p; ++r) check(r);
        } else {
            for (int k = 0; k < 64; ++k) {
                check(static_cast<std::uint32_t>(1 + g() % (p - 1)));
                const u64 x = 1 + g() % (p - 1);
                check(static_cast<std::uint32_t>(x * x % p));
            }
            check(p - 1);
        }
    }
}

// The factor base of kn, for multipliers that share primes with it and
// numbers of both words: -1 and 2, then each odd prime in turn that
// divides k (root 0) or modulo which kn is a nonzero square (a root of
// it), none skipped, as many as asked for.
TEST(SiqsSetUp, FactorBaseHoldsEveryQualifyingPrimeInTurn) {
    std::mt19937_64 g(7);
    for (int trial = 0; trial < 60; ++trial) {
        const u128 n = random128(g) >> (g() % 64) | u128{1} << 64 | 1;
        const std::uint32_t k = siqs::multipliers[g() % siqs::multiplier_count];
        const int wanted = 10 + static_cast<int>(g() % (siqs::max_primes - 10));
        ASSERT_EQ(siqs::build_factor_base(w, n, k, wanted), wanted);
        ASSERT_EQ(w.prime[0], 1u);
        ASSERT_EQ(w.prime[1], 2u);
        int j = 2;
        for (int i = 0; i < siqs::odd_primes.count && j < wanted; ++i) {
            const std::uint32_t p = siqs::odd_primes.prime[i];
            const std::uint32_t kn = static_cast<std::uint32_t>(n % p * k % p);
            const bool in = k % p == 0 || (kn != 0 && power(kn, (p - 1) / 2, p) == 1);
            if (!in) continue;
            ASSERT_EQ(w.prime[j], p) << decimal128(n) << " k " << k;
            if (k % p == 0)
                EXPECT_EQ(w.sqrt_kn[j], 0u) << p;
            else
                EXPECT_EQ(u64{w.sqrt_kn[j]} * w.sqrt_kn[j] % p, kn) << p;
            EXPECT_EQ(w.logp[j], std::lround(std::log2(static_cast<double>(p)))) << p;
            ++j;
        }
        EXPECT_EQ(j, wanted);
    }
}

// Knuth and Schroeppel's score of multiplier k for n, term by term.
double score(u128 n, std::uint32_t k) {
    double s = -0.5 * std::log(static_cast<double>(k));
    const std::uint32_t kn8 = static_cast<std::uint32_t>(n * k % 8);
    s += kn8 == 1 ? 2 * std::log(2.0) : kn8 == 5 ? std::log(2.0) : 0.5 * std::log(2.0);
    for (const std::uint32_t p : siqs::small_primes) {
        const double log_p = std::log(static_cast<double>(p));
        if (k % p == 0)
            s += log_p / p;
        else if (const u64 r = static_cast<u64>(n % p * k % p);
                 r != 0 && power(static_cast<std::uint32_t>(r), (p - 1) / 2, p) == 1)
            s += 2 * log_p / (p - 1);
    }
    return s;
}

// The multiplier chosen scores the best of all by the rule (within
// rounding, which may part near ties), for numbers of every size from 2^64
// up, and for n that are squares or not modulo each small prime in turn.
TEST(SiqsSetUp, MultiplierScoresTheBestByTheRule) {
    std::mt19937_64 g(11);
    for (int trial = 0; trial < 3000; ++trial) {
        u128 n = random128(g) >> (g() % 64) | u128{1} << 64 | 1;
        if (trial % 3 == 0) n = n | 7;  // n = 7 mod 8: kn = 1 mod 8 for k = 7 mod 8
        double best = -1e9;
        for (const std::uint32_t k : siqs::multipliers) best = std::max(best, score(n, k));
        const std::uint32_t chosen = siqs::choose_multiplier(n);
        ASSERT_NEAR(score(n, chosen), best, 1e-9) << decimal128(n) << " chose " << chosen;
    }
}

}  // namespace
