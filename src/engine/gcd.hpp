// The greatest common divisor, as every factor finder takes it of a
// residue and n: Pollard's rho, ECM and Hart's one-line method.
#pragma once

#include <bit>
#include <cstdint>

#include "opaque.hpp"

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

}  // namespace fenjie
