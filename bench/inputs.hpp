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

#include "hard_cases.hpp"
#include "seeded_numbers.hpp"
#include <fenjie/factorize.hpp>

namespace fenjie::bench {

using u64 = std::uint64_t;
using rng = std::mt19937_64;

inline constexpr u64 default_seed = 20261222;
inline constexpr u64 max_signed = 0x7fffffffffffffffULL;  // 2^63 - 1
// floor(sqrt(2^63 - 1)): the largest p with p * p <= 2^63 - 1.
inline constexpr u64 sqrt_max_signed = 3037000499ULL;

// The seeded draws, shared with the tests (tests/common/seeded_numbers.hpp).
using fenjie_test::random_prime;
using fenjie_test::semiprimes;
using fenjie_test::uniform_in;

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

// Hard cases, each in [2, 2^63 - 1], deterministic for a given seed: the
// set the engine's tests check too (tests/common/hard_cases.hpp).
inline std::vector<u64> hard(u64 seed) { return fenjie_test::hard_cases(seed); }

}  // namespace fenjie::bench
