// The benchmark inputs: seeded, reproducible arrays of numbers by class.
//
// Every generator draws from a std::mt19937_64 and maps its output to a range
// by rejection (never by std::uniform_int_distribution, whose mapping differs
// between standard libraries), so a seed gives the same numbers with every
// compiler.  A generator asked for n numbers returns the first n of the
// sequence it would give for any larger n, so a short pilot run is a prefix
// of the full workload.
//
// All numbers lie in [2, 2^63 - 1], the range the program accepts, except
// those of the 64-bit size classes, which only the engine benchmark uses.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <fenjie/factorize.hpp>

namespace fenjie::bench {

using u64 = std::uint64_t;
using rng = std::mt19937_64;

inline constexpr u64 default_seed = 20261222;
inline constexpr u64 max_signed = 0x7fffffffffffffffULL;  // 2^63 - 1
// floor(sqrt(2^63 - 1)): the largest p with p * p <= 2^63 - 1.
inline constexpr u64 sqrt_max_signed = 3037000499ULL;

// lo <= hi.  A uniform number in [lo, hi].
inline u64 uniform_in(rng& g, u64 lo, u64 hi) {
    const u64 span = hi - lo;  // the range holds span + 1 numbers
    if (span == ~0ULL) return g();
    const u64 size = span + 1;
    // Accept only draws below the largest multiple of size (2^64 mod size
    // draws are thrown away), so every residue is equally likely.
    const u64 reject_below = (0 - size) % size;
    for (;;) {
        const u64 r = g();
        if (r >= reject_below) return lo + r % size;
    }
}

// [lo, hi] holds a prime.  A random prime of [lo, hi]: the first prime among
// uniform draws, which is uniform over the primes of the range up to the
// small bias of prime gaps.
inline u64 random_prime(rng& g, u64 lo, u64 hi) {
    for (;;) {
        const u64 n = uniform_in(g, lo, hi) | (lo < hi ? 1 : 0);
        if (n >= lo && n <= hi && fenjie::is_prime(n)) return n;
    }
}

// floor(sqrt(n)) for every n < 2^64.
inline u64 isqrt(u64 n) {
    u64 r = 0;
    for (u64 bit = 1ULL << 31; bit != 0; bit >>= 1) {
        const u64 t = r | bit;
        if (t * t <= n) r = t;
    }
    return r;
}

// 2 <= bits <= 64.  The smallest and largest number with exactly `bits` bits.
inline u64 bits_lo(int bits) { return 1ULL << (bits - 1); }
inline u64 bits_hi(int bits) { return bits == 64 ? ~0ULL : (1ULL << bits) - 1; }

// Every n of 2..10^6, in order, again and again until `count` numbers.
inline std::vector<u64> every_number(u64 count, u64 last = 1000000) {
    std::vector<u64> v;
    v.reserve(count);
    for (u64 n = 2; v.size() < count; n = n == last ? 2 : n + 1) v.push_back(n);
    return v;
}

// Uniform in [2, 2^63 - 1].
inline std::vector<u64> uniform(u64 count, u64 seed) {
    rng g(seed);
    std::vector<u64> v;
    v.reserve(count);
    while (v.size() < count) v.push_back(uniform_in(g, 2, max_signed));
    return v;
}

// 2 <= bits <= 64.  Uniform among the numbers of exactly `bits` bits.
inline std::vector<u64> of_bits(int bits, u64 count, u64 seed) {
    rng g(seed + static_cast<u64>(bits));
    std::vector<u64> v;
    v.reserve(count);
    while (v.size() < count) v.push_back(uniform_in(g, bits_lo(bits), bits_hi(bits)));
    return v;
}

// p * q for random primes p, q of [lo, hi], hi * hi < 2^64.
inline std::vector<u64> semiprimes(u64 lo, u64 hi, u64 count, u64 seed) {
    rng g(seed);
    std::vector<u64> v;
    v.reserve(count);
    while (v.size() < count) {
        const u64 p = random_prime(g, lo, hi);
        v.push_back(p * random_prime(g, lo, hi));
    }
    return v;
}

// p * q for random primes p, q in [2^31, 3037000499]: products of two
// primes of about 31.5 bits, all below 2^63.
inline std::vector<u64> semiprimes_63(u64 count, u64 seed) {
    return semiprimes(1ULL << 31, sqrt_max_signed, count, seed);
}

// 4 <= bits <= 64.  Balanced semiprimes of exactly `bits` bits: p and q are
// drawn from [ceil(sqrt(2^(bits-1))), floor(sqrt(2^bits - 1))], so that
// 2^(bits-1) <= p * q < 2^bits.
inline std::vector<u64> semiprimes_of_bits(int bits, u64 count, u64 seed) {
    const u64 low = bits_lo(bits);
    u64 lo = isqrt(low);
    if (lo * lo < low) ++lo;
    return semiprimes(lo, isqrt(bits_hi(bits)), count, seed + static_cast<u64>(bits));
}

// 3 <= bits <= 64.  Random primes of exactly `bits` bits.
inline std::vector<u64> primes_of_bits(int bits, u64 count, u64 seed) {
    rng g(seed + 1000 + static_cast<u64>(bits));
    std::vector<u64> v;
    v.reserve(count);
    while (v.size() < count) v.push_back(random_prime(g, bits_lo(bits), bits_hi(bits)));
    return v;
}

// Random primes in [2^62, 2^63).
inline std::vector<u64> primes_62(u64 count, u64 seed) {
    rng g(seed);
    std::vector<u64> v;
    v.reserve(count);
    while (v.size() < count) v.push_back(random_prime(g, 1ULL << 62, max_signed));
    return v;
}

// The `count` largest primes below `below`, descending.
inline void primes_below(std::vector<u64>& v, u64 below, int count) {
    for (u64 n = below - 1; count > 0 && n >= 2; --n)
        if (fenjie::is_prime(n)) {
            v.push_back(n);
            --count;
        }
}

// The `count` smallest primes above `above`, ascending.
inline std::vector<u64> primes_above(u64 above, int count) {
    std::vector<u64> v;
    for (u64 n = above + 1; count > 0; ++n)
        if (fenjie::is_prime(n)) {
            v.push_back(n);
            --count;
        }
    return v;
}

// Hard cases, each in [2, 2^63 - 1]: the numbers that cost the most per
// number, or that catch a wrong shortcut.  Deterministic for a given seed.
inline std::vector<u64> hard(u64 seed) {
    std::vector<u64> v;
    rng g(seed);

    // Squares of the largest primes whose square stays below 2^63, and of
    // primes just above 2^31.
    std::vector<u64> big;
    primes_below(big, sqrt_max_signed + 1, 16);
    for (u64 p : big) v.push_back(p * p);
    for (u64 p : primes_above(1ULL << 31, 8)) v.push_back(p * p);

    // Balanced products p * q of neighbouring primes near 2^31.5 (the
    // largest balanced semiprimes of the range) and random ones.
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) v.push_back(big[i] * big[i + 1]);
    for (u64 n : semiprimes_63(64, seed + 1)) v.push_back(n);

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
    // Carmichael numbers: the first few, and large ones of the form
    // (6k+1)(12k+1)(18k+1) with all three factors prime (a form whose every
    // member with prime factors is a Carmichael number), from the top of the
    // 63-bit range down.
    for (u64 n : {561ULL, 1105ULL, 1729ULL, 2465ULL, 2821ULL, 6601ULL, 8911ULL}) v.push_back(n);
    int carmichaels = 12;
    for (u64 k = 190000; k > 0 && carmichaels > 0; --k) {
        const u64 a = 6 * k + 1, b = 12 * k + 1, c = 18 * k + 1;
        if (a * b > max_signed / c) continue;
        if (fenjie::is_prime(a) && fenjie::is_prime(b) && fenjie::is_prime(c)) {
            v.push_back(a * b * c);
            --carmichaels;
        }
    }

    // The largest primes of the range, 2^63 - 1 itself, and the largest
    // powers of 2 and 3.
    primes_below(v, max_signed, 16);
    v.push_back(max_signed);
    v.push_back(1ULL << 62);
    v.push_back(4052555153018976267ULL);  // 3^39
    return v;
}

}  // namespace fenjie::bench
