// Montgomery arithmetic modulo an odd n < R, where R = 2^64 throughout the
// engine.
//
// A residue x mod n is held as its Montgomery form xR mod n, reduced into
// [0, n).  In that form a product costs three 64-bit multiplications and no
// division, and equality of forms is equality of residues, so the engine's
// loops compare forms directly.  R is a power of two and n is odd, so
// gcd(xR mod n, n) = gcd(x, n): the factor finders take gcds of forms.
// For n < R/4 the factor finders and Miller-Rabin may relax the reduction
// to lazy forms, below 2n (lazy_ops, half_lazy_ops below), bringing a value
// back into [0, n) only where they compare it.
//
// Every function here needs the modulus odd; nothing else is assumed, so
// moduli up to 2^64 - 1 work.
#pragma once

#include <bit>
#include <cstdint>

#include "arithmetic/choose.hpp"
#include "arithmetic/opaque.hpp"
#include "arithmetic/wide.hpp"
#include "contract.hpp"

namespace fenjie {

struct montgomery {
    std::uint64_t n;     // the odd modulus
    std::uint64_t ninv;  // n^-1 mod R
    std::uint64_t one;   // R mod n: the form of 1
    std::uint64_t r2;    // R^2 mod n: turns a plain residue into its form
};

// All of these are meant to be branch-free: the residues in the engine's
// loops are random, so a branch on them would be mispredicted half the
// time, which costs more than the product itself.  Each computes both
// candidates and selects one with a plain conditional expression, which
// g++ and clang++ compile to a conditional move: faster in the ECM ladder
// than selecting with masks, and far faster than branches (bench/methods
// times the ladder's curves).

// Precondition: a, b < n.  Returns a + b mod n without overflowing 64 bits:
// a + b >= n exactly when a >= n - b, and then a - (n - b) is the answer;
// otherwise a + b < n is.
[[gnu::always_inline]] inline std::uint64_t add_mod(std::uint64_t a, std::uint64_t b,
                                                    std::uint64_t n) {
    const std::uint64_t nb = n - b;  // in (0, n]
    const std::uint64_t over = a - nb;
    const std::uint64_t sum = a + b;
    return a < nb ? sum : over;
}

// Precondition: a, b < n.  Returns a - b mod n.
[[gnu::always_inline]] inline std::uint64_t sub_mod(std::uint64_t a, std::uint64_t b,
                                                    std::uint64_t n) {
    const std::uint64_t d = a - b;
    const std::uint64_t wrapped = d + n;
    return a < b ? wrapped : d;
}

// Precondition: t = hi*R + lo < n*R.  Returns t / R mod n, in [0, n).
//
// With m = lo * n^-1 mod R, the product m*n agrees with t in its low word, so
// t - m*n is an exact multiple of R and its quotient is hi - hi(m*n).  Both
// hi < n (from t < nR) and hi(m*n) < n, so the difference lies in (-n, n)
// and one conditional addition of n brings it into range.  This form never
// needs a carry out of 64 bits, which is why it also serves n >= 2^63.
[[gnu::always_inline]] inline std::uint64_t redc(std::uint64_t hi, std::uint64_t lo,
                                                 const montgomery& m) {
    const std::uint64_t q = lo * m.ninv;
    const std::uint64_t mn_hi = mul_wide(q, m.n).hi;
    const std::uint64_t d = hi - mn_hi;
    const std::uint64_t wrapped = d + m.n;
    std::uint64_t r = hi < mn_hi ? wrapped : d;
    opaque(r);
    return r;
}

// Precondition: a, b < n (forms).  Returns the form of the product.
[[gnu::always_inline]] inline std::uint64_t mont_mul(std::uint64_t a, std::uint64_t b,
                                                     const montgomery& m) {
    const wide t = mul_wide(a, b);  // < n^2 < nR
    return redc(t.hi, t.lo, m);
}

[[gnu::always_inline]] inline std::uint64_t mont_sqr(std::uint64_t a, const montgomery& m) {
    return mont_mul(a, a, m);
}

// Lazy forms, for n < R/16 only.  A lazy form of x is any value below 2n
// congruent to xR mod n; the sum of two lazy forms is below 4n, and so is
// a - b + 2n, and either may go into a product as it is, which returns a
// lazy form again.  A chain of products, sums and differences then needs
// no conditional correction anywhere: about a quarter of the instructions
// of the elliptic-curve loops.
//
// Precondition: ab < nR; n < R/16 and a, b < 4n, say.  Returns a lazy form
// of the product, in (0, 2n).  Here t = ab < nR, so hi < n; as in redc,
// t - qn = (hi - hi(qn)) R with both high parts below n, so
// hi - hi(qn) + n lies in (0, 2n) as it stands.
[[gnu::always_inline]] inline std::uint64_t mont_mul_lazy(std::uint64_t a, std::uint64_t b,
                                                          const montgomery& m) {
    const wide t = mul_wide(a, b);
    const std::uint64_t q = t.lo * m.ninv;
    return t.hi - mul_wide(q, m.n).hi + m.n;
}

// The arithmetics the factor finders are written over, with the same four
// operations.  exact_ops keeps every value a form in [0, n) and serves any
// odd n < R; lazy_ops keeps lazy forms and serves n < R/16 (and
// half_lazy_ops, below, n < R/4).  Each takes forms in [0, n) as inputs;
// reduce() turns a value of the arithmetic back into a form in [0, n).
//
// Each carries its bound as modulus_bits: it serves the odd n below
// 2^modulus_bits (serves(), below).  That constant is the one place the
// bound is written: the choice of arithmetic by size reads it
// (split/split.cpp, primality/primality.hpp), and every factor finder
// written over an Ops checks it on entry where contracts are on.
struct exact_ops {
    static constexpr int modulus_bits = 64;
    static std::uint64_t add(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        return add_mod(a, b, m.n);
    }
    static std::uint64_t sub(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        return sub_mod(a, b, m.n);
    }
    static std::uint64_t mul(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        return mont_mul(a, b, m);
    }
    static std::uint64_t reduce(std::uint64_t a, const montgomery&) { return a; }
};

struct lazy_ops {
    // n < R/16: a sum of two lazy forms, below 4n, times another stays
    // below 16n^2 <= nR, which mont_mul_lazy reduces to below 2n.
    static constexpr int modulus_bits = 60;
    // Preconditions: a, b lazy forms (below 2n), never themselves sums.
    static std::uint64_t add(std::uint64_t a, std::uint64_t b, const montgomery&) { return a + b; }
    static std::uint64_t sub(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        return a + 2 * m.n - b;
    }
    // a, b below 4n.
    static std::uint64_t mul(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        return mont_mul_lazy(a, b, m);
    }
    // a below 2n.
    static std::uint64_t reduce(std::uint64_t a, const montgomery& m) {
        return a >= m.n ? a - m.n : a;
    }
};

// The first modulus lazy_ops does not serve.
inline constexpr std::uint64_t lazy_limit = std::uint64_t{1} << lazy_ops::modulus_bits;

// The middle way, for n < R/4: values below 2n, as lazy forms, but a sum or
// difference is brought back below 2n (one conditional subtraction, as in
// add_mod), so that products see inputs below 2n only.  Then t = ab < 4n^2
// <= nR, and the product needs no correction, as in mont_mul_lazy.
//
// The value compared is made opaque first: otherwise g++ sees that
// a + 2n - b >= 2n exactly when a >= b, and branches on that, a branch on
// random residues (stage 2's terms, bench/lanes 61 62).
struct half_lazy_ops {
    static constexpr int modulus_bits = 62;  // n < R/4, as above
    static std::uint64_t add(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        const std::uint64_t twice = 2 * m.n;
        std::uint64_t sum = a + b;  // below 4n < R
        opaque(sum);
        return sum >= twice ? sum - twice : sum;
    }
    static std::uint64_t sub(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        const std::uint64_t twice = 2 * m.n;
        std::uint64_t d = a + twice - b;  // in (0, 4n)
        opaque(d);
        return d >= twice ? d - twice : d;
    }
    static std::uint64_t mul(std::uint64_t a, std::uint64_t b, const montgomery& m) {
        return mont_mul_lazy(a, b, m);
    }
    static std::uint64_t reduce(std::uint64_t a, const montgomery& m) {
        return a >= m.n ? a - m.n : a;
    }
};

// The first modulus half_lazy_ops does not serve.
inline constexpr std::uint64_t half_lazy_limit = std::uint64_t{1} << half_lazy_ops::modulus_bits;

// Whether the arithmetic Ops serves the modulus n: n odd and below
// 2^Ops::modulus_bits.
template <typename Ops>
constexpr bool serves(std::uint64_t n) {
    return n % 2 == 1 && std::bit_width(n) <= Ops::modulus_bits;
}

// Precondition: n odd.  Returns n^-1 mod R.  Newton's iteration
// x <- x(2 - nx) doubles the number of correct low bits; x = n is right to
// 3 bits (n*n = 1 mod 8 for odd n), and five steps give
// 3 -> 6 -> 12 -> 24 -> 48 -> 96 >= 64.
constexpr std::uint64_t inverse_mod_r(std::uint64_t n) {
    std::uint64_t x = n;
    for (int i = 0; i < 5; ++i) x *= 2 - n * x;
    return x;
}

// Precondition: n odd.  Sets up arithmetic modulo n (n = 1 gives the ring of
// one element: every form is 0).
inline montgomery mont_setup(std::uint64_t n) {
    FENJIE_EXPECTS(n % 2 == 1);
    montgomery m{};
    m.n = n;
    m.ninv = inverse_mod_r(n);
    m.one = (0 - n) % n;  // R - n = R mod n, computed without leaving 64 bits
    // The form of 2 is 2R mod n; squaring forms six times gives the form of
    // 2^64 = R, which is R*R mod n = R^2 mod n.  Six products instead of a
    // 128-bit division.
    std::uint64_t f = add_mod(m.one, m.one, n);
    for (int i = 0; i < 6; ++i) f = mont_sqr(f, m);
    m.r2 = f;
    return m;
}

// Any a < R.  Returns the form of a mod n: a * R^2 < R * n, so one
// reduction suffices.
inline std::uint64_t to_mont(std::uint64_t a, const montgomery& m) {
    const wide t = mul_wide(a, m.r2);
    return redc(t.hi, t.lo, m);
}

// Precondition: a < n (a form).  Returns the plain residue.
inline std::uint64_t from_mont(std::uint64_t a, const montgomery& m) { return redc(0, a, m); }

// Precondition: x < n, 0 <= k < 64.  Returns x / 2^k mod n, by the same
// trick as redc: q = -x n^-1 mod 2^k makes x + q n a multiple of 2^k, and
// (x + q n) / 2^k < (n + (2^k - 1) n) / 2^k = n needs no correction.
[[gnu::always_inline]] inline std::uint64_t halve_mod(std::uint64_t x, int k, const montgomery& m) {
    const std::uint64_t q = (x * (0 - m.ninv)) & ((std::uint64_t{1} << k) - 1);
    const wide t = mul_wide(q, m.n);  // q n + x < 2^k n + n <= R n: 128 bits
    const std::uint64_t lo = t.lo + x;
    const std::uint64_t hi = t.hi + (lo < x ? 1 : 0);
    return (lo >> k) | ((hi << 1) << (63 - k));  // no shift by 64 when k = 0
}

// Precondition: a < n, a form.  Returns gcd(a, n); when it is 1, sets inv
// to the form of the inverse: if a = xR, the plain inverse of a is
// x^-1 R^-1, and the form wanted is x^-1 R = a^-1 R^2.
//
// Kaliski's almost inverse: a binary extended Euclid that never reduces
// modulo n.  With u = n, v = a, r = 0, s = 1 it keeps
//   u s + v r = n,   a r = -u 2^k,   a s = v 2^k   (mod n),
// replacing the larger of u, v by their difference with its t factors of
// 2 removed: that value's coefficient in the first invariant is shifted
// left by t, and the other coefficient becomes the sum of the two (k grows
// by t).  The first invariant holds exactly, over the integers, so r and s
// never exceed n and nothing overflows.  It ends at u = v = gcd; when that
// is 1, r >= 1 (the first step from u = n > v set it), a (n - r) = 2^k
// with k <= 128 (each shift takes bits from u or v), and the form wanted is
// (n - r) 2^(128-k): (n - r) R^2 by two products, then k halvings of at
// most 63 at a time.  Every step is the same few operations, with the
// choice made by masks (choose(): the compiler had made a branch of the
// ?: form, mispredicted on about half the steps), which measured faster
// near 2^63 than the form that halves the coefficient modulo n at every
// step (each curve takes one inverse: bench/methods).
inline std::uint64_t mont_inverse(std::uint64_t a, const montgomery& m, std::uint64_t& inv) {
    const std::uint64_t n = m.n;
    if (a == 0) return n;
    std::uint64_t u = n, v = a, r = 0, s = 1;
    int k = std::countr_zero(v);  // r = 0 stays 0 as it is shifted
    v >>= k;
    while (u != v) {  // both odd
        // All ones when u is the larger.
        const std::uint64_t u_larger = 0 - static_cast<std::uint64_t>(u > v);
        const std::uint64_t d = choose(u_larger, u - v, v - u);  // even, > 0
        const int t = std::countr_zero(d);
        const std::uint64_t halved = d >> t;
        const std::uint64_t sum = r + s;
        const std::uint64_t shifted = choose(u_larger, s, r) << t;
        u = choose(u_larger, halved, u);
        v = choose(u_larger, v, halved);
        r = choose(u_larger, sum, shifted);
        s = choose(u_larger, shifted, sum);
        k += t;
    }
    if (u != 1) return u;
    std::uint64_t x = mont_mul(mont_mul(n - r, m.r2, m), m.r2, m);  // (n - r) R^2
    for (; k > 63; k -= 63) x = halve_mod(x, 63, m);
    inv = halve_mod(x, k, m);
    return 1;
}

}  // namespace fenjie
