// The hard cases: the numbers where a factoriser's shortcuts break, or that
// cost it the most per number.  Pseudoprimes and Carmichael numbers, prime
// powers, balanced products, numbers at the bounds where the engine changes
// method and at the top of the range.
//
// Built here once, for the engine's tests (which check each against
// coreutils factor) and for the benchmarks' "hard" workload (which times
// them).  hard_cases(seed) is that workload, within [2, 2^63 - 1], the
// range the program reads; more_hard_cases() adds what the tests reach for
// beyond it, up to 2^64 - 1.
#pragma once

#include <cstdint>
#include <vector>

#include "seeded_numbers.hpp"
#include <fenjie/factorize.hpp>

namespace fenjie_test {

inline constexpr u64 max_signed = 0x7fffffffffffffffULL;  // 2^63 - 1
// floor(sqrt(2^63 - 1)): the largest p with p * p <= 2^63 - 1.
inline constexpr u64 sqrt_max_signed = 3037000499ULL;

// The Carmichael numbers (6k+1)(12k+1)(18k+1) whose three factors are all
// prime (Chernick's form: each such product is a Carmichael number), for k
// from `from` to `to` (counting up or down), at most `count` of them and
// none above `limit`, appended to v.
inline void chernick_carmichaels(std::vector<u64>& v, u64 from, u64 to, int count, u64 limit) {
    for (u64 k = from; count > 0; k = from <= to ? k + 1 : k - 1) {
        const u64 a = 6 * k + 1, b = 12 * k + 1, c = 18 * k + 1;
        if (a * b <= limit / c && fenjie::is_prime(a) && fenjie::is_prime(b) &&
            fenjie::is_prime(c)) {
            v.push_back(a * b * c);
            --count;
        }
        if (k == to) break;
    }
}

// Hard cases, each in [2, 2^63 - 1]: the numbers that cost the most per
// number, or that catch a wrong shortcut.  Deterministic for a given seed.
inline std::vector<u64> hard_cases(u64 seed) {
    std::vector<u64> v;
    rng g(seed);

    // Squares of the largest primes whose square stays below 2^63, and of
    // primes just above 2^31.
    std::vector<u64> big;
    primes_below(big, sqrt_max_signed + 1, 16);
    for (u64 p : big) v.push_back(p * p);
    for (u64 p : primes_above(1ULL << 31, 8)) v.push_back(p * p);

    // Balanced products p * q of neighbouring primes near 2^31.5 (the
    // largest balanced semiprimes of the range) and random ones of primes
    // in [2^31, 3037000499].
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) v.push_back(big[i] * big[i + 1]);
    for (u64 n : semiprimes(1ULL << 31, sqrt_max_signed, 64, seed + 1)) v.push_back(n);

    // Three primes near 2^21: cubes and products of three neighbours, all
    // below 2^63 (2^21 cubed is 2^63).
    std::vector<u64> p21;
    primes_below(p21, 1ULL << 21, 24);
    for (std::size_t i = 0; i < 8; ++i) v.push_back(p21[i] * p21[i] * p21[i]);
    for (std::size_t i = 0; i + 2 < p21.size(); i += 3)
        v.push_back(p21[i] * p21[i + 1] * p21[i + 2]);

    // Products of a prime near 2^20 and a prime near 2^42, and of a prime
    // near 2^31 and one near 2^32 (unbalanced near the top of the range).
    for (int i = 0; i < 16; ++i)
        v.push_back(random_prime(g, 1ULL << 20, (1ULL << 21) - 1) *
                    random_prime(g, 1ULL << 41, (1ULL << 42) - 1));
    for (int i = 0; i < 16; ++i)
        v.push_back(random_prime(g, 1ULL << 30, (1ULL << 31) - 1) *
                    random_prime(g, 1ULL << 31, (1ULL << 32) - 1));
    // Four and five balanced primes near the top.
    for (int i = 0; i < 8; ++i) {
        u64 n = 1;
        for (int k = 0; k < 4; ++k) n *= random_prime(g, 1ULL << 15, 55108);
        v.push_back(n);
    }
    // p^2 * q with p near 2^21 and q near 2^20: a square hidden in a cube
    // sized number.
    for (int i = 0; i < 8; ++i) {
        const u64 p = random_prime(g, 1ULL << 20, (1ULL << 21) - 1);
        v.push_back(p * p * random_prime(g, 1ULL << 19, (1ULL << 20) - 1));
    }

    // Strong pseudoprimes: the least one to the first k prime bases for
    // k = 1, ..., 11 (bases 2; 2, 3; ...; 2, 3, ..., 31; some coincide).
    for (u64 n : {2047ULL, 1373653ULL, 25326001ULL, 3215031751ULL, 2152302898747ULL,
                  3474749660383ULL, 341550071728321ULL, 3825123056546413051ULL})
        v.push_back(n);
    // Carmichael numbers: the first few, and twelve large ones of
    // Chernick's form, from k = 190000 down (near the top of the range).
    for (u64 n : {561ULL, 1105ULL, 1729ULL, 2465ULL, 2821ULL, 6601ULL, 8911ULL}) v.push_back(n);
    chernick_carmichaels(v, 190000, 1, 12, max_signed);

    // The largest primes of the range, 2^63 - 1 itself, and the largest
    // powers of 2 and 3.
    primes_below(v, max_signed, 16);
    v.push_back(max_signed);
    v.push_back(1ULL << 62);
    v.push_back(4052555153018976267ULL);  // 3^39
    return v;
}

// The hard cases the engine's tests add to hard_cases(): more of each
// kind, the bounds where its methods change, and numbers up to 2^64 - 1,
// beyond the program's range but within the engine's.
inline std::vector<u64> more_hard_cases() {
    std::vector<u64> v;
    const auto below = [](u64 n, int count) {
        std::vector<u64> p;
        primes_below(p, n, count);
        return p;
    };
    const auto next_prime = [](u64 n) { return primes_above(n - 1, 1)[0]; };  // the least >= n

    // Strong pseudoprimes to base 2 and Carmichael numbers: small ones, and
    // the least 180 of Chernick's form, up to 2^64 - 1.
    for (u64 n : {3277ULL, 4033ULL, 4681ULL, 8321ULL, 41041ULL, 825265ULL}) v.push_back(n);
    chernick_carmichaels(v, 1, 300000, 180, ~0ULL);

    // Squares of the largest primes of 31.5 bits and of 32 bits (beyond
    // 2^63), cubes of the largest primes of 21 bits.
    for (u64 p : below(sqrt_max_signed + 1, 30)) v.push_back(p * p);
    for (u64 p : below(1ULL << 32, 10)) v.push_back(p * p);
    for (u64 p : below(1ULL << 21, 20)) v.push_back(p * p * p);

    // Products of two primes on either side of 2^31.5, and of three
    // neighbours at 2^21: around 2^63, on both sides.
    const std::vector<u64> low = below(sqrt_max_signed + 1, 40);
    const std::vector<u64> high = primes_above(sqrt_max_signed, 40);
    for (std::size_t i = 0; i < low.size(); ++i) v.push_back(low[i] * high[i]);
    for (u64 p : below(1ULL << 21, 20)) {
        const u64 q = next_prime(p + 1);
        v.push_back(p * q * next_prime(q + 1));
    }

    // Unbalanced products across the sizes where methods change: a prime
    // of 13 to 32 bits times the largest prime that keeps the product below
    // 2^62, and below 2^64.
    for (int small_bits = 12; small_bits <= 31; ++small_bits) {
        const u64 p = next_prime(u64{1} << small_bits);
        v.push_back(p * below((u64{1} << 62) / p + 1, 1)[0]);
        v.push_back(p * below(~0ULL / p + 1, 1)[0]);
    }

    // Products of two primes near 2^31.5 built to defeat curves
    // (bench/adversary): in the first eight each prime fails the first 24
    // curves or more of the fixed order of curves the engine once used, in
    // the last two each is found by at most 8 of the table's 128 curves.
    // The curves now depend on n, and these cost no more than others; they
    // stay as hard cases all the same.
    for (u64 n : {8472464994202548433ULL, 6970154657784961417ULL, 8254732930431831797ULL,
                  6909410031854334757ULL, 7240791001902249361ULL, 6024620968104832637ULL,
                  5571262417398910723ULL, 5047989111757189321ULL, 7066503213615431081ULL,
                  5741020289150945347ULL})
        v.push_back(n);
    // The slowest products known for the curves chosen by n: the most
    // curves among 40,000 built ones (53) and among 10^6 random ones (50).
    v.push_back(5099775762292304729ULL);
    v.push_back(5482011245305870217ULL);
    // Slow for the engine's own methods once: near-squares that Hart's
    // steps found late (52889 * 52951 and 50101 * 50159, the slowest
    // products below 2^34 while they went to rho), the slowest product
    // below 2^34 since, products of primes that few table curves find (71
    // curves while eight table curves came first; slower than coreutils
    // factor), and the most curves among 10^7 random products before (64)
    // and after the curves of the Z/12 family (60).
    for (u64 n : {2800525439ULL, 2513016059ULL, 14027844581ULL, 7152891688038959641ULL,
                  6707381063701175089ULL, 6161953595177760353ULL, 6633888230915159329ULL})
        v.push_back(n);

    // Around the bounds where the primality test changes (base sets, then
    // Baillie-PSW; half-lazy, then exact arithmetic).
    for (const u64 bound : {u64{4759123141u}, u64{1122004669633u}, u64{1} << 62})
        for (u64 k = 0; k < 200; ++k) v.push_back(bound - 100 + k);
    // The top of the signed and of the unsigned range.
    for (u64 k = 0; k < 100; ++k) {
        v.push_back(max_signed - k);
        v.push_back(~0ULL - k);
    }
    return v;
}

}  // namespace fenjie_test
