// Hart's one-line factoring algorithm (W. B. Hart, "A one line factoring
// algorithm", J. Aust. Math. Soc. 92 (2012) 61-69), a variant of Lehman's
// method, with a multiplier.
//
// For i = 1, 2, ...: with x = M n i, s = ceil(sqrt(x)) and m = s^2 - x;
// when m is a square t^2, then s^2 = t^2 (mod n), and gcd(s - t, n) is a
// proper divisor of n unless s = +-t mod every prime of n.  For n = p q
// the step that succeeds is one where M i is close to a multiple of q/p
// by a ratio of small numbers; the multiplier M, rich in small factors,
// makes such steps come early.
//
// Unlike Pollard's rho, whose every product waits for the one before, the
// steps are independent of each other, so the processor runs several at
// once, and each is a few integer operations and two square roots in
// double precision; on balanced products up to 34 bits it beats rho
// (bench/methods has a column for each).  The multipliers 240 and 960
// came out close to 480, which was kept.
#pragma once

#include <cstdint>

#include "gcd.hpp"
#include "square_root.hpp"

namespace fenjie {

inline constexpr std::uint64_t hart_multiplier = 480;

// Every x = M n i the steps take stays below 2^52, so that x and s^2 are
// exact in a double's 53-bit significand and in 64-bit integers, and
// floor_sqrt_below_2_52 (square_root.hpp) is exact.
inline constexpr std::uint64_t hart_limit = std::uint64_t{1} << 52;

// Precondition: 1 < n < hart_limit / hart_multiplier (about 2^43).
// Returns a divisor d of n with 1 < d < n, or 1 when none was found in the
// steps whose x stays below hart_limit: floor((2^52 - 1) / (480 n)) of
// them, fewer the larger n is (about 2190 for n near 2^32).
inline std::uint64_t hart_one_line(std::uint64_t n) {
    const std::uint64_t step = hart_multiplier * n;
    for (std::uint64_t x = step; x < hart_limit; x += step) {
        const std::uint64_t root = floor_sqrt_below_2_52(x);
        const std::uint64_t s = root + (root * root < x ? 1 : 0);  // ceil(sqrt(x)) <= 2^26
        const std::uint64_t m = s * s - x;                         // < 2s + 1
        // m is a square exactly when the floor of its root squared is m.
        // No branch before that test: a cheap filter first (squares
        // modulo 64) passes about one m in five, a branch the processor
        // mispredicted often enough to cost more than the second root.
        const std::uint64_t t = floor_sqrt_below_2_52(m);
        if (t * t == m) {
            const std::uint64_t d = gcd(s - t, n);
            if (d != 1 && d != n) return d;
        }
    }
    return 1;
}

}  // namespace fenjie
