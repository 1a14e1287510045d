// Which curves the elliptic-curve method tries for n, and where each
// starts.
//
// Two families of curves are used, each from a place that n itself
// chooses (curve_seed; nth_curve says in which order).  A table of curves
// over the rationals with torsion Z/2 x Z/8, whose orders are divisible by
// 16 (torsion_curves.hpp, written by tools/curves.gp); and Suyama's: for
// sigma >= 6, u = sigma^2 - 5, v = 4 sigma,
//   x0 = u^3 / v^3,   (A + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v),
// whose group orders are all divisible by 12 (H. Suyama, 1985; see
// P. Zimmermann and B. Dodson, "20 years of ECM", ANTS 2006).
// One modular inverse per curve turns the fractions into residues, so the
// starting point has Z = 1 and the doubling needs no denominator; that
// saves two of twelve products per bit of stage 1.
#pragma once

#include <cstdint>

#include "montgomery.hpp"
#include "torsion_curves.hpp"

namespace fenjie {

// Where a curve starts: a24 = (A + 2)/4 and the x of its starting point
// (Z = 1), both forms in [0, n).  When an inverse needed for them does not
// exist, g = gcd(that value, n) != 1 instead, and a24 and x are unset.
struct curve_start {
    std::uint64_t a24;
    std::uint64_t x;
    std::uint64_t g;
};

// The start of the curve a24 = an/ad with x = xn/xd (forms), by one
// inverse of ad xd: a24 = an xd / (ad xd), x = xn ad / (ad xd).
inline curve_start start_from_fractions(std::uint64_t an, std::uint64_t ad, std::uint64_t xn,
                                        std::uint64_t xd, const montgomery& m) {
    std::uint64_t inv = 0;
    const std::uint64_t g = mont_inverse(mont_mul(ad, xd, m), m, inv);
    if (g != 1) return {0, 0, g};
    return {mont_mul(mont_mul(an, xd, m), inv, m), mont_mul(mont_mul(xn, ad, m), inv, m), 1};
}

// Suyama's curve sigma >= 6: a24 = (v-u)^3 (3u+v) / (16 u^3 v) and
// x0 = u^3 / v^3.
inline curve_start suyama_start(const montgomery& m, std::uint64_t sigma) {
    const std::uint64_t n = m.n;
    const std::uint64_t s = to_mont(sigma, m);
    const std::uint64_t u = sub_mod(mont_sqr(s, m), to_mont(5, m), n);
    const std::uint64_t v = add_mod(add_mod(s, s, n), add_mod(s, s, n), n);
    const std::uint64_t u3 = mont_mul(mont_sqr(u, m), u, m);
    const std::uint64_t v3 = mont_mul(mont_sqr(v, m), v, m);
    const std::uint64_t vu = sub_mod(v, u, n);
    const std::uint64_t w3uv = add_mod(add_mod(u, u, n), add_mod(u, v, n), n);  // 3u + v
    const std::uint64_t num = mont_mul(mont_mul(mont_sqr(vu, m), vu, m), w3uv, m);
    const std::uint64_t den = mont_mul(mont_mul(u3, v, m), to_mont(16, m), m);
    return start_from_fractions(num, den, u3, v3, m);
}

// |v| < R/2.  The form of the integer v mod n.
inline std::uint64_t signed_form(std::int64_t v, const montgomery& m) {
    const std::uint64_t magnitude =
        v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t f = to_mont(magnitude, m);  // any value below R is accepted
    return v < 0 && f != 0 ? m.n - f : f;
}

// A curve of the table (torsion_curves.hpp).
inline curve_start table_start(const montgomery& m, const rational_curve& c) {
    return start_from_fractions(signed_form(c.a24_num, m), signed_form(c.a24_den, m),
                                signed_form(c.w_num, m), signed_form(c.w_den, m), m);
}

// The curves tried for n depend on n.  A prime p defeats a curve (its
// order modulo p is not smooth enough) with some probability, independently
// from curve to curve; so with one fixed order of curves, primes can be
// searched for that defeat the first k curves, and the product of two such
// primes fails at least k curves.  Here a seed mixed from n picks where in
// a family of 2^31 Suyama curves (consecutive sigma) the search for n
// begins: that p defeats the curves tried for one number says nothing of
// those tried for another, so a product built of such primes needs no more
// curves than a random one.  The same n always gets the same curves, hence
// the same answer in the same time.
//
// The seed is the finaliser of the splitmix64 generator: a bijection of
// 64-bit words, each output bit depending on every input bit.
constexpr std::uint64_t curve_seed(std::uint64_t n) {
    std::uint64_t z = n + 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

// Precondition: 0 <= k < 2^30.  The sigma of curve k for a seed: from
// 6 + (seed >> 33) on, one after another; every value lies in
// [6, 2^31 + 2^30 + 6), where Suyama's formulas need sigma >= 6 only.
constexpr std::uint64_t ecm_sigma(std::uint64_t seed, int k) {
    return 6 + (seed >> 33) + static_cast<std::uint64_t>(k);
}

// The k-th curve tried for the seed.  The first table_first come from the
// table of curves with torsion Z/2 x Z/8 (torsion_curves.hpp), consecutive from a
// place the seed picks; the rest are Suyama's (ecm_sigma).  A table curve
// succeeds a little more often than a Suyama curve (its torsion makes its
// order divisible by 16), so a few of them first lower the mean number of
// curves of balanced products (bench/tail counts them).  More than a few
// table curves would be a gift to an
// adversary, though: among 128 curves, primes can be found that few of
// them find, and their products then fail most table curves wherever the
// seed starts.  Eight bounds what that can cost at about eight curves.
inline constexpr int table_first = 8;
static_assert(table_first <= torsion_curve_count);

inline curve_start nth_curve(const montgomery& m, std::uint64_t seed, int k) {
    if (k < table_first) {
        const std::uint64_t i = (seed + static_cast<std::uint64_t>(k)) % torsion_curve_count;
        return table_start(m, torsion_curves[i]);
    }
    return suyama_start(m, ecm_sigma(seed, k - table_first));
}

}  // namespace fenjie
