// The quadratic sieve's split: a proper divisor of every kind of composite
// it may be given, from 2^64 to 2^128: balanced products of two primes at
// every size, unbalanced ones, products of three primes and a square times
// a prime, the smallest and the largest products its range holds; and the
// inverses modulo its primes that set up each polynomial.  The
// primes are found here, by the strong test to the first twelve primes,
// which is exact below 3.3 * 10^24 and so for every 64-bit number.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reference.hpp"
#include "siqs/modular.hpp"
#include "siqs/siqs.hpp"

namespace {

using fenjie::siqs::u128;
using u64 = std::uint64_t;

bool is_prime64(u64 n) {
    constexpr u64 bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2) return false;
    for (const u64 p : bases) {
        if (n == p) return true;
        if (n % p == 0) return false;
    }
    for (const u64 a : bases)
        if (!fenjie_test::strong_to_base(n, a)) return false;
    return true;
}

// A random prime of exactly `bits` bits, 17 <= bits <= 64.
u64 prime_of_bits(std::mt19937_64& g, int bits) {
    for (;;) {
        u64 v = g() >> (64 - bits);
        v |= u64{1} << (bits - 1) | 1;
        if (is_prime64(v)) return v;
    }
}

using fenjie_test::decimal128;

// The inverses modulo the factor base's primes, one at a time and two side
// by side, against their meaning (a a^-1 = 1 mod p): every odd prime below
// 2^14 paired with others, so that either chain of Euclid's steps may end
// first, with residues 1, p - 1, random ones and ones above p.
TEST(SiqsModular, InversesModuloEveryFactorBasePrime) {
    std::vector<std::uint32_t> primes;
    for (std::uint32_t p = 3; p < 1u << 14; p += 2)
        if (is_prime64(p)) primes.push_back(p);
    std::mt19937_64 g(14);
    int wrong = 0;
    for (std::size_t i = 0; i < primes.size(); ++i) {
        const std::uint32_t p = primes[i], q = primes[g() % primes.size()];
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t a = k == 0   ? 1
                                    : k == 1 ? p - 1
                                    : k == 2 ? 1 + static_cast<std::uint32_t>(g() % (p - 1))
                                             : p + 1 + static_cast<std::uint32_t>(g() % (p - 1));
            const std::uint32_t b = 1 + static_cast<std::uint32_t>(g() % (q - 1));
            std::uint32_t x = 0, y = 0;
            fenjie::siqs::inverse_mod_pair(a, p, b, q, x, y);
            const std::uint32_t single = fenjie::siqs::inverse_mod(a, p);
            const bool right =
                x < p && y < q && u64{a} % p * x % p == 1 && u64{b} * y % q == 1 && single == x;
            if (!right && ++wrong <= 5)
                ADD_FAILURE() << a << "^-1 mod " << p << " = " << x << " (alone " << single << "), "
                              << b << "^-1 mod " << q << " = " << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The split of n is a proper divisor of n.
void expect_proper_divisor(u128 n, const std::string& what) {
    const u128 d = fenjie::siqs::split(n);
    EXPECT_TRUE(d > 1 && d < n && n % d == 0)
        << what << ": n = " << decimal128(n) << ", split gave " << decimal128(d);
}

u128 product(std::initializer_list<u64> primes) {
    u128 n = 1;
    for (const u64 p : primes) n *= p;
    return n;
}

TEST(Siqs, SplitsBalancedSemiprimesOfEverySize) {
    std::mt19937_64 g(32);
    for (int bits = 66; bits <= 128; bits += 2)
        for (int i = 0; i < 3; ++i) {
            const u64 p = prime_of_bits(g, bits / 2), q = prime_of_bits(g, bits - bits / 2);
            expect_proper_divisor(product({p, q}), std::to_string(bits) + "-bit balanced");
        }
}

// Factors of unequal sizes, down to the smallest the contract allows (17
// bits), and more than two: the sieve finds whichever split a dependency
// gives, and a product of three primes leaves it more ways to succeed.
TEST(Siqs, SplitsUnbalancedProductsAndProductsOfThreePrimes) {
    struct shape {
        std::vector<int> bits;
    };
    const shape shapes[] = {
        {{17, 50}},     {{17, 64}},     {{20, 60}},     {{24, 64}},     {{30, 50}},
        {{32, 64}},     {{40, 64}},     {{48, 64}},     {{56, 64}},     {{22, 22, 22}},
        {{24, 24, 24}}, {{30, 30, 30}}, {{36, 36, 36}}, {{40, 40, 40}}, {{42, 43, 43}},
        {{17, 17, 40}}, {{17, 50, 60}}, {{20, 40, 64}},
    };
    std::mt19937_64 g(128);
    for (const shape& s : shapes)
        for (int i = 0; i < 3; ++i) {
            u128 n = 1;
            std::string what = "primes of";
            for (const int b : s.bits) {
                n *= prime_of_bits(g, b);
                what += ' ';
                what += std::to_string(b);
            }
            what += " bits";
            if (n >> 64 == 0) n *= prime_of_bits(g, 17);  // keep it above 2^64
            expect_proper_divisor(n, what);
        }
}

// p^2 q, which is no perfect power: a dependency may pair p with itself.
TEST(Siqs, SplitsASquareTimesAPrime) {
    std::mt19937_64 g(2);
    for (const auto& [p_bits, q_bits] :
         {std::pair{17, 40}, {20, 60}, {30, 64}, {32, 63}, {24, 50}}) {
        const u64 p = prime_of_bits(g, p_bits), q = prime_of_bits(g, q_bits);
        expect_proper_divisor(product({p, p, q}), "a square times a prime");
    }
}

// The ends of the range: the products of the largest 64-bit primes, just
// below 2^128, and of primes just above 2^32, just above 2^64.
TEST(Siqs, SplitsTheLargestAndSmallestBalancedProducts) {
    std::vector<u64> top;
    for (u64 n = ~u64{0}; top.size() < 4; n -= 2)
        if (is_prime64(n)) top.push_back(n);
    for (std::size_t i = 0; i < top.size(); ++i)
        for (std::size_t j = i; j < top.size(); ++j)
            if (i != j) expect_proper_divisor(product({top[i], top[j]}), "largest primes");
    std::vector<u64> low;
    for (u64 n = (u64{1} << 32) + 1; low.size() < 4; n += 2)
        if (is_prime64(n)) low.push_back(n);
    for (std::size_t i = 0; i < low.size(); ++i)
        for (std::size_t j = i + 1; j < low.size(); ++j)
            expect_proper_divisor(product({low[i], low[j]}), "primes just above 2^32");
}

// More threads than the pool has workspaces, each splitting its own
// numbers at once: every thread gets a slot in turn, and no two share one
// (which would mix their relations and fail the divisors).
TEST(Siqs, SplitsOnManyThreadsAtOnce) {
    constexpr int threads = 20;
    std::vector<std::vector<u128>> numbers(threads);
    std::mt19937_64 g(20);
    for (auto& list : numbers)
        for (int i = 0; i < 3; ++i)
            list.push_back(product({prime_of_bits(g, 40), prime_of_bits(g, 41)}));
    std::vector<std::vector<u128>> divisors(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            for (const u128 n : numbers[static_cast<std::size_t>(t)])
                divisors[static_cast<std::size_t>(t)].push_back(fenjie::siqs::split(n));
        });
    for (std::thread& t : running) t.join();
    for (std::size_t t = 0; t < numbers.size(); ++t)
        for (std::size_t i = 0; i < numbers[t].size(); ++i) {
            const u128 n = numbers[t][i], d = divisors[t][i];
            EXPECT_TRUE(d > 1 && d < n && n % d == 0) << decimal128(n) << " gave " << decimal128(d);
        }
}

// Products on which the sieve once returned no divisor, with their
// factors from PARI/GP: a multiplier k = 71 that was also drawn as a prime
// of A (which then repeated every B), a small factor base whose A lacked a
// last prime, and two A sharing most of their primes, whose polynomials
// gave the same values twice.
TEST(Siqs, SplitsTheProductsThatOnceFailed) {
    struct known {
        u64 p, q;
    };
    for (const known k : {known{14838746383, 15940880633}, known{21151844053, 26896255691},
                          known{180258315497702831, 411373436148674689}}) {
        const u128 n = product({k.p, k.q});
        const u128 d = fenjie::siqs::split(n);
        EXPECT_TRUE(d == k.p || d == k.q) << decimal128(n) << " gave " << decimal128(d);
    }
}

}  // namespace
