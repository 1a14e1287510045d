// The greatest common divisor, as every factor finder takes it of a
// residue and n: Pollard's rho, ECM and Hart's one-line method; and the
// first of a sequence of values that shares a factor with n.
#pragma once

#include <bit>
#include <cstdint>

#include "arithmetic/opaque.hpp"

namespace fenjie {

// Any a, b.  Binary gcd: shifts and subtractions only.  gcd(0, b) = b.
// With a odd, each step makes b odd, then replaces the pair by the smaller
// and the difference (even), which keeps the gcd.  Which is smaller is a coin
// toss for random residues, so it is chosen by conditional moves, kept so
// by opaque(): as a branch it was mispredicted on about half the steps.
inline std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = std::countr_zero(a | b);
    a >>= std::countr_zero(a);
    do {
        b >>= std::countr_zero(b);
        std::uint64_t smaller = a < b ? a : b;
        std::uint64_t difference = a < b ? b - a : a - b;
        opaque(smaller);
        opaque(difference);
        a = smaller;
        b = difference;
    } while (b != 0);
    return a << shift;
}

// Precondition: count >= 1, gcd(v[count - 1], n) != 1, and the v[i] grow
// in divisors: a prime factor of n that divides v[i] divides every later
// v[j].  Returns gcd(v[i], n) for the least i where it is not 1, by
// bisection: about log2(count) gcds.
inline std::uint64_t first_gcd(const std::uint64_t* v, int count, std::uint64_t n) {
    int lo = 0, hi = count - 1;  // the least such i is in [lo, hi]
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (gcd(v[mid], n) != 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return gcd(v[lo], n);
}

}  // namespace fenjie
