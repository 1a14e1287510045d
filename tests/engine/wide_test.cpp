// The engine two words wide: its Montgomery arithmetic against plain
// residues, its primality test and factorize128 against PARI/GP, on seeded
// sets of every size from 65 to 128 bits and on the numbers where a method
// is most likely to slip.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reference.hpp"
#include "run_program.hpp"
#include "small_primes/trial_division.hpp"
#include "two_word/arithmetic.hpp"
#include "two_word/ecm.hpp"
#include "two_word/pair_plan.hpp"
#include "two_word/pollard_rho.hpp"
#include "two_word/primality.hpp"
#include "two_word/prime_sieve.hpp"
#include "two_word/roots.hpp"
#include "two_word/split.hpp"
#include <fenjie/factorize.hpp>

namespace {

using fenjie::uint128;
using u64 = std::uint64_t;

#if defined(FENJIE_LONG_TESTS)
constexpr int per_size = 12;
constexpr int arithmetic_sample = 200000;
#else
constexpr int per_size = 1;
constexpr int arithmetic_sample = 5000;
#endif

using fenjie_test::decimal128;

uint128 parse(const std::string& s) {
    uint128 v = 0;
    for (const char c : s) v = v * 10 + static_cast<unsigned>(c - '0');
    return v;
}

uint128 random128(std::mt19937_64& g) { return uint128{g()} << 64 | g(); }

// a * b mod n by doubling and adding, one bit of b at a time: slow and
// plainly right, and apart from Montgomery's forms.
uint128 mulmod(uint128 a, uint128 b, uint128 n) {
    const auto add = [n](uint128 x, uint128 y) {
        const uint128 s = x + y;
        return (s < x || s >= n) ? s - n : s;
    };
    a %= n;
    uint128 r = 0;
    for (int i = 127; i >= 0; --i) {
        r = add(r, r);
        if (((b >> i) & 1) != 0) r = add(r, a);
    }
    return r;
}

// Moduli where the reduction's carries differ: just above 2^64, around
// 2^127, just below 2^128, and random ones of each size.
std::vector<uint128> moduli(std::mt19937_64& g) {
    std::vector<uint128> n = {(uint128{1} << 64) + 1,  (uint128{1} << 127) - 1,
                              (uint128{1} << 127) + 1, ~uint128{0},
                              ~uint128{0} - 2,         (uint128{1} << 65) - 1};
    for (int bits = 65; bits <= 128; ++bits) {
        uint128 m = random128(g) >> (128 - bits) | uint128{1} << (bits - 1) | 1;
        n.push_back(m);
    }
    return n;
}

TEST(TwoWordArithmetic, ProductsSumsAndInversesAreThePlainOnes) {
    std::mt19937_64 g(128);
    for (const uint128 n : moduli(g)) {
        const fenjie::two_word::montgomery2 m(n);
        const int rounds = arithmetic_sample / 70;
        for (int i = 0; i < rounds; ++i) {
            // Values at both ends of the range, and random ones.
            const uint128 a = i == 0 ? n - 1 : random128(g) % n;
            const uint128 b = i < 2 ? n - 1 : random128(g) % n;
            const uint128 fa = m.to(a), fb = m.to(b);
            ASSERT_EQ(m.from(fa), a) << decimal128(n);
            ASSERT_EQ(m.from(m.mul(fa, fb)), mulmod(a, b, n))
                << decimal128(n) << " " << decimal128(a);
            const uint128 sum = a + b;
            ASSERT_EQ(m.from(m.add(fa, fb)), (sum < a || sum >= n) ? sum - n : sum)
                << decimal128(n);
            ASSERT_EQ(m.from(m.sub(fa, fb)), a >= b ? a - b : a + (n - b)) << decimal128(n);
            ASSERT_EQ(mulmod(m.from(m.half(fa)), 2, n), a) << decimal128(n);
            uint128 inv = 0, divisor = 0;
            if (m.inverse(fa, &inv, &divisor)) {
                ASSERT_EQ(mulmod(m.from(inv), a, n), 1u) << decimal128(n) << " " << decimal128(a);
            } else {
                ASSERT_TRUE(divisor > 1 && n % divisor == 0 && a % divisor == 0) << decimal128(n);
            }
        }
        const uint128 e = random128(g);
        uint128 expected = 1, base = 3;
        for (uint128 k = e; k != 0; k >>= 1, base = mulmod(base, base, n))
            if ((k & 1) != 0) expected = mulmod(expected, base, n);
        EXPECT_EQ(m.from(m.pow(m.to(3), e)), expected) << decimal128(n);
    }
}

// The lazy forms' bounds, for n < 2^126: operands anywhere below 2n,
// up to 2n - 1 itself, give a product, sum and difference below 2n that
// reduce to the plain ones; at the edge of its range (2^126 - 1, the largest n it takes)
// and beside 2^64.
TEST(TwoWordArithmetic, LazyFormsStayBelowTwiceTheModulus) {
    std::mt19937_64 g(126);
    std::vector<uint128> ns = {(uint128{1} << 126) - 1, (uint128{1} << 126) - 3,
                               (uint128{1} << 64) + 1, (uint128{1} << 125) + 1};
    for (const uint128 n : moduli(g))
        if (n < uint128{1} << 126) ns.push_back(n);
    for (const uint128 n : ns) {
        const fenjie::two_word::montgomery2 m(n);
        for (int i = 0; i < arithmetic_sample / 70; ++i) {
            // Each operand a residue plus 0 or n, the largest ones first.
            const uint128 a = i == 0 ? n - 1 : random128(g) % n;
            const uint128 b = i < 2 ? n - 1 : random128(g) % n;
            const uint128 fa = m.to(a) + (i % 2 == 0 ? n : 0), fb = m.to(b) + (i % 4 < 2 ? n : 0);
            const uint128 p = m.mul_lazy(fa, fb);
            ASSERT_LT(p, 2 * n) << decimal128(n) << " " << decimal128(a) << " " << decimal128(b);
            ASSERT_EQ(m.from(m.reduce(p)), mulmod(a, b, n))
                << decimal128(n) << " " << decimal128(a);
            const uint128 sum = m.add_lazy(fa, fb), difference = m.sub_lazy(fa, fb);
            ASSERT_TRUE(sum < 2 * n && difference < 2 * n) << decimal128(n) << " " << decimal128(a);
            ASSERT_EQ(m.reduce(sum), m.add(m.reduce(fa), m.reduce(fb))) << decimal128(n);
            ASSERT_EQ(m.reduce(difference), m.sub(m.reduce(fa), m.reduce(fb))) << decimal128(n);
        }
        // 2n - 1 by itself: the largest operands the bound allows.
        const uint128 top = 2 * n - 1;
        ASSERT_EQ(m.from(m.reduce(m.mul_lazy(top, top))),
                  m.from(m.mul(m.reduce(top), m.reduce(top))))
            << decimal128(n);
        // Sums and differences at 2n and 0, where the correction turns.
        EXPECT_EQ(m.add_lazy(top, 1), 0u) << decimal128(n);
        EXPECT_EQ(m.add_lazy(top, 0), top) << decimal128(n);
        EXPECT_EQ(m.sub_lazy(0, top), 1u) << decimal128(n);
        EXPECT_EQ(m.sub_lazy(top, top), 0u) << decimal128(n);
    }
}

// Rho in both arithmetics: below 2^126 the lazy values are congruent to
// the exact ones, so the two must give the same answer, step bound and
// all; above it the exact one runs.  Each finds a factor of about 2^17
// within the first bound split2 gives it, or fails only by returning 0.
TEST(TwoWordRho, LazyAndExactAgreeAndFindSmallFactors) {
    std::mt19937_64 g(126);
    const auto prime_of = [&g](int bits) {
        for (;;) {
            const uint128 x = random128(g) >> (128 - bits) | uint128{1} << (bits - 1) | 1;
            if (fenjie::is_prime128(x)) return x;
        }
    };
    const uint128 p = 131071;  // 2^17 - 1, prime
    for (const int bits : {66, 90, 108, 125, 126, 127}) {
        const uint128 n = p * prime_of(bits - 17);
        const fenjie::two_word::montgomery2 m(n);
        int found = 0;
        for (uint128 c = m.one(), k = 1; k <= 4; c = m.add(c, m.one()), ++k) {
            const uint128 d = fenjie::two_word::rho2(m, c, 1024);
            EXPECT_TRUE(d == 0 || d == p || d == n / p) << decimal128(n) << " " << decimal128(d);
            found += d != 0;
            if (m.lazy()) {
                EXPECT_EQ(d, fenjie::two_word::detail::rho2_in<false>(m, c, 1024, 1))
                    << decimal128(n);
                EXPECT_EQ(fenjie::two_word::rho2(m, c, 32),
                          fenjie::two_word::detail::rho2_in<false>(m, c, 32, 1))
                    << decimal128(n);
            }
        }
        EXPECT_GT(found, 0) << decimal128(n);
    }
}

// A gcd less often changes only which proper divisor rho finds, never
// whether it finds one.  With the first constant, the sequence is
// Y <- Y^2 + 1 from Y = 2 in plain terms, so whether it meets a prime p
// within the bound is Brent's rounds modulo p; with a single gcd at the
// bound, the divisor is the product of the primes met, and when that is
// n the steps run again with a gcd every block.  Products of three primes
// near 2^22, which 2^14 steps meet one by one, two or all three, and of a
// small prime and a large one.
TEST(TwoWordRho, GcdsLessOftenFindADivisorExactlyWhenEveryBlockDoes) {
    std::mt19937_64 g(4126);
    const auto prime_of = [&g](int bits) {
        for (;;) {
            const uint128 x = random128(g) >> (128 - bits) | uint128{1} << (bits - 1) | 1;
            if (fenjie::is_prime128(x)) return x;
        }
    };
    const auto meets = [](u64 p, u64 steps) {
        u64 y = 2 % p, done = 0;
        for (u64 r = 1; done + r <= steps; done += r, r *= 2) {
            const u64 x = y;
            for (u64 i = 0; i < r; ++i) y = (y * y + 1) % p;
            for (u64 i = 0; i < r; ++i) {
                y = (y * y + 1) % p;
                if (y == x) return true;
            }
        }
        return false;
    };
    int all_met = 0, some_met = 0;
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<uint128> primes;
        if (trial % 2 == 0)
            primes = {prime_of(22), prime_of(22), prime_of(23)};
        else
            primes = {prime_of(14 + trial % 5), prime_of(90 + trial % 20)};
        uint128 n = 1;
        for (const uint128 p : primes) n *= p;
        const fenjie::two_word::montgomery2 m(n);
        for (const u64 steps : {u64{255}, u64{4095}, u64{16383}}) {
            uint128 met = 1;
            for (const uint128 p : primes)
                if (p >> 32 == 0 && meets(static_cast<u64>(p), steps)) met *= p;
            const uint128 every = fenjie::two_word::rho2(m, m.one(), steps);
            EXPECT_TRUE(every == 0 || (every > 1 && every < n && n % every == 0));
            const uint128 once = fenjie::two_word::rho2(m, m.one(), steps, steps + 1);
            EXPECT_EQ(once, met == 1 ? 0 : met == n ? every : met) << decimal128(n);
            all_met += met == n;
            some_met += met != 1 && met != n;
            for (const u64 span : {u64{2}, u64{128}, u64{1000}}) {
                const uint128 d = fenjie::two_word::rho2(m, m.one(), steps, span);
                EXPECT_EQ(d == 0, every == 0) << decimal128(n) << " span " << span;
                EXPECT_TRUE(d == 0 || (d > 1 && d < n && n % d == 0)) << decimal128(n);
            }
        }
    }
    EXPECT_GT(all_met, 0);
    EXPECT_GT(some_met, 0);
}

// A curve finds p | n or not by its group modulo p alone, so one sigma
// must find the same p in p q below 2^126 (the lazy forms) as in p q'
// above it (the exact ones), q and q' primes far beyond its reach.
TEST(TwoWordCurves, LazyAndExactFormsFindTheSameFactors) {
    std::mt19937_64 g(2126);
    const auto prime_of = [&g](int bits) {
        for (;;) {
            const uint128 x = random128(g) >> (128 - bits) | uint128{1} << (bits - 1) | 1;
            if (fenjie::is_prime128(x)) return x;
        }
    };
    const fenjie::two_word::ecm_setting setting{150, 15000, 210, 8, 26};
    for (const int p_bits : {20, 24}) {
        const uint128 p = prime_of(p_bits);
        const fenjie::two_word::montgomery2 lazy(p * prime_of(125 - p_bits)),
            exact(p * prime_of(128 - p_bits));
        ASSERT_TRUE(lazy.lazy() && !exact.lazy());
        int found = 0;
        for (std::uint64_t sigma = 6; sigma < 46; ++sigma) {
            const uint128 a = fenjie::two_word::ecm_curve2(lazy, sigma, setting);
            const uint128 b = fenjie::two_word::ecm_curve2(exact, sigma, setting);
            EXPECT_TRUE(a == 0 || a == p) << decimal128(p) << " sigma " << sigma;
            EXPECT_EQ(a, b) << decimal128(p) << " sigma " << sigma;
            found += a != 0;
        }
        EXPECT_GT(found, 0) << decimal128(p);
    }
}

// The inverse at the values where its shifts and its gcd are at their
// edges: plain values 2^k with k up to 127 (runs of factors 2 longer than
// the 63 halvings of one step), n - 1, 1, and, modulo p q, the multiples
// of p and of q and 0, which must fail with gcd(x, n) as the divisor.
TEST(TwoWordArithmetic, InverseAtItsEdgesAndTheValuesWithoutOne) {
    std::mt19937_64 g(1291);
    const uint128 p = (uint128{1} << 31) - 1, q = (uint128{1} << 61) - 1;  // Mersenne primes
    const uint128 pq = p * q;
    std::vector<uint128> ns = {pq, (uint128{1} << 64) + 1, ~uint128{0}};
    for (const uint128 n : ns) {
        const fenjie::two_word::montgomery2 m(n);
        std::vector<uint128> xs = {1, n - 1, n - 2, (n - 1) / 2};
        for (int k = 1; k < 128; ++k)
            if ((uint128{1} << k) < n) xs.push_back(uint128{1} << k);
        for (int i = 0; i < 50; ++i) xs.push_back(random128(g) % n);
        if (n == pq)
            for (const uint128 x : {uint128{0}, p, q, 5 * p, q * 3, n - p, (uint128{1} << 40) * p,
                                    random128(g) % q * p})
                xs.push_back(x);
        for (const uint128 x : xs) {
            uint128 inv = 0, divisor = 0;
            const uint128 expected_gcd = fenjie::two_word::gcd(x, n);
            if (m.inverse(m.to(x), &inv, &divisor)) {
                EXPECT_EQ(expected_gcd, 1u) << decimal128(n) << " " << decimal128(x);
                EXPECT_EQ(mulmod(m.from(inv), x, n), 1u) << decimal128(n) << " " << decimal128(x);
                EXPECT_LT(inv, n);
            } else {
                EXPECT_NE(expected_gcd, 1u) << decimal128(n) << " " << decimal128(x);
                EXPECT_EQ(divisor, expected_gcd) << decimal128(n) << " " << decimal128(x);
            }
        }
    }
}

// The pairs planned once for the settings run most are those of the
// primes: for each giant k, the babies j (odd, below 105, prime to 210,
// in order) whose kD - j or kD + j is a prime in (B1, B2], by the plain
// sieve; and no other setting has a plan.
TEST(TwoWordCurves, PlannedPairsAreThoseOfThePrimes) {
    namespace tw = fenjie::two_word;
    const std::vector<bool> prime = fenjie_test::prime_sieve(30000);
    std::vector<std::uint32_t> baby_j;
    for (std::uint32_t j = 1; j < 105; j += 2)
        if (std::gcd(j, 210u) == 1) baby_j.push_back(j);
    ASSERT_EQ(baby_j.size(), 24u);
    for (const auto& [b1, b2] : {std::pair{150u, 15000u}, std::pair{250u, 25000u}}) {
        const tw::pair_plan* plan = tw::planned_pairs({b1, b2, 210, 1, 0});
        ASSERT_NE(plan, nullptr) << b1;
        EXPECT_EQ(plan->k0, (b1 + 105) / 210);
        ASSERT_EQ(plan->giants, (b2 + 105) / 210 - plan->k0 + 1);
        std::size_t primes_met = 0;
        for (std::uint32_t i = 0; i < plan->giants; ++i) {
            const std::uint32_t center = (plan->k0 + i) * 210;
            std::vector<std::uint8_t> expected;
            for (std::size_t b = 0; b < baby_j.size(); ++b) {
                const std::uint32_t lo_q = center - baby_j[b], hi_q = center + baby_j[b];
                const bool lo_in = lo_q > b1 && lo_q <= b2 && prime[lo_q];
                const bool hi_in = hi_q > b1 && hi_q <= b2 && prime[hi_q];
                if (lo_in || hi_in) expected.push_back(static_cast<std::uint8_t>(b));
                primes_met += static_cast<std::size_t>(lo_in) + static_cast<std::size_t>(hi_in);
            }
            const std::vector<std::uint8_t> planned(plan->baby + plan->start[i],
                                                    plan->baby + plan->start[i + 1]);
            EXPECT_EQ(planned, expected) << b1 << " giant " << plan->k0 + i;
        }
        // Every prime in (B1, B2] is some kD -+ j.
        std::size_t primes_in = 0;
        for (std::uint32_t q = b1 + 1; q <= b2; ++q) primes_in += prime[q] ? 1 : 0;
        EXPECT_EQ(primes_met, primes_in) << b1;
    }
    for (const tw::ecm_setting s :
         {tw::ecm_setting{150, 15001, 210, 1, 0}, tw::ecm_setting{400, 40000, 210, 1, 0},
          tw::ecm_setting{150, 15000, 2310, 1, 0}})
        EXPECT_EQ(tw::planned_pairs(s), nullptr) << s.b1 << " " << s.b2 << " " << s.d;
}

// A planned setting's curves are the ones that gather their pairs: B2 =
// 15,001 and 25,001 (7 x 2143 and 23 x 1087) have the giants and primes of
// 15,000 and 25,000 and no plan, so each sigma must give the same answer
// at both, on factors of 16 to 28 bits (found and missed, in stage 1 and
// stage 2) and in both forms.
TEST(TwoWordCurves, PlannedPairsFindWhatGatheredPairsFind) {
    namespace tw = fenjie::two_word;
    std::mt19937_64 g(15001);
    const auto prime_of = [&g](int bits) {
        for (;;) {
            const uint128 x = random128(g) >> (128 - bits) | uint128{1} << (bits - 1) | 1;
            if (fenjie::is_prime128(x)) return x;
        }
    };
    int found = 0, missed = 0;
    for (const auto& [b1, b2] : {std::pair{150u, 15000u}, std::pair{250u, 25000u}}) {
        const tw::ecm_setting planned{b1, b2, 210, 1, 0}, gathered{b1, b2 + 1, 210, 1, 0};
        ASSERT_NE(tw::planned_pairs(planned), nullptr);
        ASSERT_EQ(tw::planned_pairs(gathered), nullptr);
        for (const int p_bits : {16, 22, 28}) {
            const uint128 p = prime_of(p_bits);
            for (const int n_bits : {120, 128}) {
                const tw::montgomery2 m(p * prime_of(n_bits - p_bits));
                for (std::uint64_t sigma = 6; sigma < 26; ++sigma) {
                    const uint128 a = tw::ecm_curve2(m, sigma, planned);
                    EXPECT_EQ(a, tw::ecm_curve2(m, sigma, gathered))
                        << decimal128(m.modulus()) << " sigma " << sigma;
                    EXPECT_TRUE(a == 0 || a == p) << decimal128(p);
                    (a != 0 ? found : missed) += 1;
                }
            }
        }
    }
    EXPECT_GT(found, 20);
    EXPECT_GT(missed, 20);
}

// Stage 1 alone: with B2 = B1 stage 2 has no prime to pair, so a curve
// finds p only by stage 1's gcd (tested with the scaling of stage 2's
// points, and taken apart when that fails).  Some curves must find p so,
// and those must find it with their whole stage 2 too.
TEST(TwoWordCurves, WhatStageOneFindsIsFoundWithStageTwo) {
    namespace tw = fenjie::two_word;
    std::mt19937_64 g(2500);
    const auto prime_of = [&g](int bits) {
        for (;;) {
            const uint128 x = random128(g) >> (128 - bits) | uint128{1} << (bits - 1) | 1;
            if (fenjie::is_prime128(x)) return x;
        }
    };
    int found = 0;
    for (const auto& [b1, d] : {std::pair{150u, 210u}, std::pair{1155u, 2310u}}) {
        for (const int p_bits : {14, 18}) {
            const uint128 p = prime_of(p_bits);
            for (const int n_bits : {110, 128}) {
                const tw::montgomery2 m(p * prime_of(n_bits - p_bits));
                for (std::uint64_t sigma = 6; sigma < 36; ++sigma) {
                    const uint128 a = tw::ecm_curve2(m, sigma, {b1, b1, d, 1, 0});
                    EXPECT_TRUE(a == 0 || a == p) << decimal128(p) << " sigma " << sigma;
                    if (a == 0) continue;
                    ++found;
                    EXPECT_EQ(tw::ecm_curve2(m, sigma, {b1, 100 * b1, d, 1, 0}), p)
                        << decimal128(m.modulus()) << " sigma " << sigma;
                }
            }
        }
    }
    EXPECT_GT(found, 10);
}

// The curves' two tables of primes, each against the plain sieve below
// its limit, and each bound given the smaller table that holds it.
TEST(TwoWordPrimeSieve, BothTablesAreThePlainSieve) {
    namespace tw = fenjie::two_word;
    const std::vector<bool> prime = fenjie_test::prime_sieve(tw::sieve_limit);
    for (const std::uint32_t bound :
         {std::uint32_t{2}, tw::small_sieve_limit, tw::small_sieve_limit + 1, tw::sieve_limit}) {
        const tw::prime_sieve table = tw::prime_sieve::below(bound);
        EXPECT_EQ(table.limit(),
                  bound <= tw::small_sieve_limit ? tw::small_sieve_limit : tw::sieve_limit);
        int wrong = 0;
        for (std::uint32_t q = 1; q < table.limit(); ++q) {
            wrong += table.is_prime(q) != prime[q];
            if (q % 2 == 1) wrong += table.is_odd_prime(q) != prime[q];
        }
        EXPECT_EQ(wrong, 0) << "below " << bound;
    }
}

TEST(TwoWordRoots, ExactAtEveryPowerAndBesideIt) {
    std::mt19937_64 g(3);
    for (const int k : {2, 3, 5, 7}) {
        for (int i = 0; i < 300; ++i) {
            // A root of at most 128/k bits, its power and the numbers beside it.
            const int bits = 128 / k;
            uint128 r = (random128(g) >> (128 - bits)) | 1;
            if (i == 0) r = (uint128{1} << bits) - 1;  // the largest power below 2^128
            uint128 n = 1;
            for (int j = 0; j < k; ++j) n *= r;
            uint128 base = 0;
            ASSERT_TRUE(fenjie::two_word::is_power(n, k, &base)) << decimal128(n) << " " << k;
            EXPECT_EQ(base, r);
            EXPECT_EQ(fenjie::two_word::root(n - 1, k), r - 1) << decimal128(n) << " " << k;
            if (n < ~uint128{0} - 1) {
                EXPECT_EQ(fenjie::two_word::root(n + 1, k), r);
            }
            EXPECT_FALSE(fenjie::two_word::is_power(n + 1, k, &base) && r > 1);
        }
    }
}

// The smallest numbers and the one-word ones take the one-word engine's
// answers, in the two-word type: 0 and 1 have no factors and are not prime.
TEST(TwoWordEntries, SmallNumbersAsTheOneWordEngine) {
    for (const u64 n : {u64{0}, u64{1}, u64{2}, u64{4}, u64{360}, u64{1} << 63,
                        u64{18446744073709551557u}, ~u64{0}}) {
        const fenjie::factorization one = fenjie::factorize(n);
        const fenjie::factorization128 two = fenjie::factorize128(n);
        ASSERT_EQ(two.count, one.count) << n;
        for (int i = 0; i < one.count; ++i) EXPECT_EQ(two.prime[i], one.prime[i]) << n;
        EXPECT_EQ(fenjie::is_prime128(n), fenjie::is_prime(n)) << n;
    }
}

// --- Against PARI/GP ----------------------------------------------------------

bool gp_installed() {
    static const bool found =
        fenjie_test::run_program({"gp", "-q", "-f"}, "print(6)\n").out == "6\n";
    return found;
}

struct oracle_answer {
    uint128 n;
    std::vector<uint128> factors;  // ascending, with repeats
};

// Runs a GP script that prints lines "n: p p p ..." and reads them.
std::vector<oracle_answer> from_gp(const std::string& script) {
    const std::string printer = "out(n)={my(F=factor(n),s=Str(n,\":\"));"
                                "for(i=1,#F~,for(j=1,F[i,2],s=Str(s,\" \",F[i,1])));print(s)};\n";
    const auto r = fenjie_test::run_program({"gp", "-q", "-f", "--default", "parisize=64000000"},
                                            printer + script + "\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<oracle_answer> answers;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        oracle_answer a{parse(line.substr(0, colon)), {}};
        EXPECT_EQ(decimal128(a.n), line.substr(0, colon)) << "beyond 2^128 - 1";
        std::istringstream words(line.substr(colon + 1));
        for (std::string w; words >> w;) a.factors.push_back(parse(w));
        answers.push_back(a);
    }
    return answers;
}

void expect_as_gp(const std::vector<oracle_answer>& answers) {
    ASSERT_FALSE(answers.empty());
    int mismatches = 0;
    for (const oracle_answer& a : answers) {
        // The primality test first: a prime it took for composite would
        // send factorize128 hunting for a factor that is not there.
        const bool prime = a.factors.size() == 1 && a.factors[0] == a.n;
        if (fenjie::is_prime128(a.n) != prime) {
            ADD_FAILURE() << "is_prime128(" << decimal128(a.n) << ") is not " << prime;
            if (++mismatches == 10) return;
            continue;
        }
        const fenjie::factorization128 f = fenjie::factorize128(a.n);
        const std::vector<uint128> got(f.prime, f.prime + f.count);
        const bool ok = got == a.factors;
        const auto list = [](const std::vector<uint128>& v) {
            std::string s;
            for (const uint128 p : v) {
                s += ' ';
                s += decimal128(p);
            }
            return s;
        };
        EXPECT_TRUE(ok) << "factorize128(" << decimal128(a.n) << "):" << list(got) << ", not"
                        << list(a.factors);
        if (!ok && ++mismatches == 10) return;
    }
}

class AgainstGp : public testing::Test {
protected:
    void SetUp() override {
        if (!gp_installed()) GTEST_SKIP() << "PARI/GP not installed: no oracle";
    }
};

// Every size from 65 to 128 bits: uniform numbers, primes, balanced
// products of two, three and four primes, and unbalanced ones (with a
// factor of 30 bits, which the curves before the sieve find from 112).
TEST_F(AgainstGp, SeededSetsOfEverySize) {
    std::ostringstream script;
    script << "setrand(20270103); k=" << per_size << ";\n"
           << "pr(b)=randomprime([2^(b-1),2^b-1]);\n"
              "for(b=65,128,for(i=1,k,"
              "out(random([2^(b-1),2^b-1]));out(pr(b));"
              "out(pr(b\\2)*pr(b-b\\2));"
              "out(pr(b\\3)*pr(b\\3)*pr(b-2*(b\\3)));"
              "out(pr(b\\4)*pr(b\\4)*pr(b\\4)*pr(b-3*(b\\4)));"
              "out(pr(20)*pr(b-20));out(pr(13)*pr(13)*pr(b-26))));\n"
              "for(b=65,128,for(i=1,k,out(pr(30)*pr(b-30))))";
    expect_as_gp(from_gp(script.str()));
}

// Powers: squares of 64-bit primes (and of primes just below), cubes and
// higher powers of primes, powers times a prime, 2^127 (127 factors), and
// the numbers around 2^64, 2^127 and 2^128.
TEST_F(AgainstGp, PowersAndTheEdgesOfTheRange) {
    std::ostringstream script;
    script << "setrand(7); k=" << 4 * per_size << ";\n"
           << "for(i=1,k,out(randomprime([2^63,2^64-1])^2);out(randomprime([2^40,2^42])^3);"
              "out(randomprime([2^24,2^25])^5);out(randomprime([2^17,2^18])^7);"
              "out(randomprime([2^30,2^31])^2*randomprime([2^60,2^65])));\n"
              "out(precprime(2^64)^2);out(nextprime(2^31)^4);out(precprime(2^32)^4);out(3^80);out("
              "2^127);\n"
              "for(d=-40,40,out(2^64+d);out(2^127+d));for(d=1,60,out(2^128-d));";
    expect_as_gp(from_gp(script.str()));
}

// Composites that pass strong probable-prime tests: Carmichael numbers of
// Chernick's form (6k+1)(12k+1)(18k+1) above 2^64, products (k+1)(2k+1)
// of primes above 2^64 that are strong pseudoprimes to base 2 (the kind
// the test to base 2 alone lets through), and the least composites that
// are strong pseudoprimes to the first twelve and to the first thirteen
// primes, at each end of the range where those bases decide.
TEST_F(AgainstGp, StrongPseudoprimesAndCarmichaelNumbers) {
    std::ostringstream script;
    script << "k=" << 6 * per_size << ";\n"
           << "spsp(n,a)={my(d=n-1,s=valuation(d,2),x);d>>=s;x=Mod(a,n)^d;"
              "if(x==1||x==-1,return(1));for(r=1,s-1,x=x^2;if(x==-1,return(1)));0};\n"
              "c=0;m=ceil(sqrtn(2^64/1296,3));while(c<k,if(isprime(6*m+1)&&isprime(12*m+1)&&"
              "isprime(18*m+1),out((6*m+1)*(12*m+1)*(18*m+1));c++);m++);\n"
              "c=0;m=2^33;while(c<k,if(isprime(m+1)&&isprime(2*m+1)&&spsp((m+1)*(2*m+1),2),"
              "out((m+1)*(2*m+1));c++);m++);\n"
              "c=0;m=2^50;while(c<k,if(isprime(m+1)&&isprime(4*m+1)&&spsp((m+1)*(4*m+1),2),"
              "out((m+1)*(4*m+1));c++);m++);\n"
              "out(318665857834031151167461);out(3317044064679887385961981);\n"
              "out(3317044064679887385961979);out(3317044064679887385961983);";
    const auto answers = from_gp(script.str());
    expect_as_gp(answers);
}

// split2 returns a proper divisor, on numbers of each kind it takes: with
// a factor of 26 to 32 bits on either side of where the curves for it
// start, too.
TEST_F(AgainstGp, SplitGivesProperDivisors) {
    const auto answers =
        from_gp("setrand(5);for(b=66,128,out(randomprime([2^(b\\2-1),2^(b\\2)])*"
                "randomprime([2^(b-b\\2-1),2^(b-b\\2)])));"
                "for(i=1,8,out(randomprime([2^12,2^13])*randomprime([2^100,2^114])));"
                "for(b=118,128,out(randomprime([2^26,2^32])*randomprime([2^(b-33),2^(b-32)])))");
    ASSERT_FALSE(answers.empty());
    for (const oracle_answer& a : answers) {
        if ((a.n >> 64) == 0 || a.factors.size() < 2 || a.factors[0] < fenjie::trial_bound)
            continue;
        const uint128 d = fenjie::two_word::split2(a.n);
        EXPECT_TRUE(d > 1 && d < a.n && a.n % d == 0) << decimal128(a.n) << " " << decimal128(d);
    }
}

}  // namespace
