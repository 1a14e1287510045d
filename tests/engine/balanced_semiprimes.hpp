// Balanced products of two random primes, the numbers the splitting
// methods (Hart's, the curves) are built for and hardest on.
#pragma once

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include <fenjie/factorize.hpp>

namespace fenjie_test {

// 4 <= bits <= 64.  `count` products p * q of exactly `bits` bits, p of
// bits / 2 bits and q of the rest, each prime drawn from rng (primes found
// by the engine's is_prime: these are inputs, not expectations).
inline std::vector<std::uint64_t> balanced_semiprimes(int bits, int count, std::mt19937_64& rng) {
    using u64 = std::uint64_t;
    std::vector<u64> v;
    const int a = bits / 2, b = bits - a;
    auto prime_of = [&](int k) {
        for (;;) {
            const u64 x = (u64{1} << (k - 1)) | (rng() & ((u64{1} << (k - 1)) - 1)) | 1;
            if (fenjie::is_prime(x)) return x;
        }
    };
    while (static_cast<int>(v.size()) < count) {
        const u64 n = prime_of(a) * prime_of(b);
        if (std::bit_width(n) == static_cast<unsigned>(bits)) v.push_back(n);
    }
    return v;
}

}  // namespace fenjie_test
