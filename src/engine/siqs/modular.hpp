// Arithmetic modulo a factor-base prime p < 2^32: powers, inverses, square
// roots, and the remainder of a 128-bit number.  Every product is of two
// residues below 2^32, so it fits a 64-bit word.
#pragma once

#include <cstdint>

#include "contract.hpp"
#include "siqs/siqs.hpp"

namespace fenjie::siqs {

inline std::uint32_t mul_mod(std::uint32_t a, std::uint32_t b, std::uint32_t p) {
    return static_cast<std::uint32_t>(std::uint64_t{a} * b % p);
}

// Barrett's remainder: with m = floor(2^64 / p) (p >= 2), the estimate
// q = floor(x m / 2^64) of floor(x / p) for x < 2^64 falls short by at most
// one, since x m / 2^64 > x / p - x / 2^64 > x / p - 1; one subtraction
// corrects it.
inline std::uint64_t barrett_factor(std::uint32_t p) { return ~std::uint64_t{0} / p; }
inline std::uint32_t reduce(std::uint64_t x, std::uint32_t p, std::uint64_t m) {
    const std::uint64_t q = static_cast<std::uint64_t>((static_cast<u128>(x) * m) >> 64);
    const std::uint64_t r = x - q * p;
    return static_cast<std::uint32_t>(r >= p ? r - p : r);
}
inline std::uint32_t mul_mod(std::uint32_t a, std::uint32_t b, std::uint32_t p, std::uint64_t m) {
    return reduce(std::uint64_t{a} * b, p, m);
}

// Precondition: p >= 2.  Each product by Barrett's remainder, which costs
// a fraction of a division.
inline std::uint32_t pow_mod(std::uint32_t a, std::uint32_t e, std::uint32_t p) {
    const std::uint64_t m = barrett_factor(p);
    a = reduce(a, p, m);
    std::uint32_t r = reduce(1, p, m);
    for (; e != 0; e >>= 1) {
        if (e & 1) r = mul_mod(r, a, p, m);
        a = mul_mod(a, a, p, m);
    }
    return r;
}

// v mod p for any 128-bit v.
inline std::uint32_t mod_small(u128 v, std::uint32_t p) {
    return static_cast<std::uint32_t>(v % p);
}

// v mod p for any 128-bit v, by Barrett's remainders with m =
// barrett_factor(p): each word's, then hi (2^64 mod p) + lo below p^2 + p
// < 2^64, whose remainder is the answer.  A few products where the
// division of two words by one is a call to the runtime.
inline std::uint32_t mod_small(u128 v, std::uint32_t p, std::uint64_t m) {
    FENJIE_EXPECTS(p >= 2 && m == barrett_factor(p));
    const std::uint32_t r64 = reduce(reduce(~std::uint64_t{0}, p, m) + std::uint64_t{1}, p, m);
    const std::uint32_t hi = reduce(static_cast<std::uint64_t>(v >> 64), p, m);
    const std::uint32_t lo = reduce(static_cast<std::uint64_t>(v), p, m);
    return reduce(std::uint64_t{hi} * r64 + lo, p, m);
}

// Precondition: p < 2^31 prime (or just gcd(a, p) = 1), a mod p != 0.  The
// coefficients stay below p in size, so 32-bit words hold them.
// Returns a^-1 mod p, by the extended Euclidean algorithm on signed words.
// (One step of it: (r0, r1) to (r1, r0 mod r1), the coefficients with them.)
struct euclid_state {
    std::int32_t r0, r1, t0, t1;
};
inline euclid_state euclid_start(std::uint32_t a, std::uint32_t p) {
    return {static_cast<std::int32_t>(p), static_cast<std::int32_t>(a < p ? a : a % p), 0, 1};
}
inline void euclid_step(euclid_state& e) {
    const std::int32_t q = e.r0 / e.r1;
    const std::int32_t r2 = e.r0 - q * e.r1, t2 = e.t0 - q * e.t1;
    e.r0 = e.r1;
    e.r1 = r2;
    e.t0 = e.t1;
    e.t1 = t2;
}
inline std::uint32_t euclid_inverse(const euclid_state& e, std::uint32_t p) {
    return static_cast<std::uint32_t>(e.t0 < 0 ? e.t0 + static_cast<std::int32_t>(p) : e.t0);
}
inline std::uint32_t inverse_mod(std::uint32_t a, std::uint32_t p) {
    euclid_state e = euclid_start(a, p);
    while (e.r1 != 0) euclid_step(e);
    return euclid_inverse(e, p);
}

// Both inverses, a^-1 mod p and b^-1 mod q (the preconditions of
// inverse_mod for each), their steps side by side while both last: the
// two divisions of each round overlap, and the loop's exit, a missed
// prediction each time, comes once for the two (a little faster at 96 to
// 128 bits than one inverse after another; bench/siqs).
inline void inverse_mod_pair(std::uint32_t a, std::uint32_t p, std::uint32_t b, std::uint32_t q,
                             std::uint32_t& a_inverse, std::uint32_t& b_inverse) {
    euclid_state e = euclid_start(a, p), f = euclid_start(b, q);
    while (e.r1 != 0 && f.r1 != 0) {
        euclid_step(e);
        euclid_step(f);
    }
    while (e.r1 != 0) euclid_step(e);
    while (f.r1 != 0) euclid_step(f);
    a_inverse = euclid_inverse(e, p);
    b_inverse = euclid_inverse(f, q);
}

// Precondition: p an odd prime and a a nonzero square mod p.  Returns a
// square root of a mod p, by Tonelli and Shanks: with p - 1 = 2^e q, q odd,
// r = a^((q+1)/2) is a root of a times t = a^q, whose order is a power of 2
// below 2^e; each step multiplies r by a power of a non-residue z that
// halves that order, until t = 1.
inline std::uint32_t sqrt_mod(std::uint32_t a, std::uint32_t p) {
    a %= p;
    if (p % 4 == 3) return pow_mod(a, (p + 1) / 4, p);
    std::uint32_t q = p - 1;
    int e = 0;
    while ((q & 1) == 0) {
        q >>= 1;
        ++e;
    }
    std::uint32_t z = 2;
    while (pow_mod(z, (p - 1) / 2, p) != p - 1) ++z;
    std::uint32_t c = pow_mod(z, q, p);
    std::uint32_t r = pow_mod(a, (q + 1) / 2, p);
    std::uint32_t t = pow_mod(a, q, p);
    int m = e;
    while (t != 1) {
        int i = 0;
        for (std::uint32_t u = t; u != 1; u = mul_mod(u, u, p)) ++i;
        std::uint32_t b = c;
        for (int j = 0; j < m - i - 1; ++j) b = mul_mod(b, b, p);
        r = mul_mod(r, b, p);
        c = mul_mod(b, b, p);
        t = mul_mod(t, c, p);
        m = i;
    }
    return r;
}

// The inverse of an odd a modulo 2^128, by Newton's iteration
// x <- x (2 - a x), which doubles the number of correct low bits: a is its
// own inverse modulo 8, so seven steps give 3 * 2^7 >= 128 bits.
inline u128 inverse_mod_2_128(u128 a) {
    u128 x = a;
    for (int i = 0; i < 7; ++i) x *= 2 - a * x;
    return x;
}

}  // namespace fenjie::siqs
