// Which curves the elliptic-curve method tries for n, and where each
// starts.
//
// Two kinds of curves are used, from a place that n itself chooses
// (curve_seed; curve_sequence says in which order): first one or two of a
// table of curves over the rationals with torsion Z/2 x Z/8, whose orders
// are divisible by 16 (ecm/generated/torsion_curves.hpp, written by
// tools/curves.gp); then the curves of a family with torsion Z/12, one for
// each multiple of a point on an auxiliary curve (family_start), as many as
// anyone needs.  One modular inverse per curve turns the fractions into
// residues, so the starting point has Z = 1 and the doubling needs no
// denominator; that saves two of twelve products per bit of stage 1.
#pragma once

#include <bit>
#include <cstdint>

#include "arithmetic/montgomery.hpp"
#include "ecm/generated/torsion_curves.hpp"

namespace fenjie {

// Where a curve starts: a24 = (A + 2)/4 and the x of its starting point
// (Z = 1), both forms in [0, n).  When an inverse needed for them does not
// exist, g = gcd(that value, n) != 1 instead, and a24 and x are unset.
struct curve_start {
    std::uint64_t a24;
    std::uint64_t x;
    std::uint64_t g;
};

// A curve before its inverse: a24 = an / ad, and its start x = xn / xd, all
// four forms in [0, n).  The lanes (lanes/ifma/ecm52_definitions.hpp) take
// curves so, projectively, and need no inverse.
struct curve_fractions {
    std::uint64_t an, ad, xn, xd;
};

// The start of the curve f, by one inverse of ad xd:
// a24 = an xd / (ad xd), x = xn ad / (ad xd).
inline curve_start start_from_fractions(const curve_fractions& f, const montgomery& m) {
    std::uint64_t inv = 0;
    const std::uint64_t g = mont_inverse(mont_mul(f.ad, f.xd, m), m, inv);
    if (g != 1) return {0, 0, g};
    return {mont_mul(mont_mul(f.an, f.xd, m), inv, m), mont_mul(mont_mul(f.xn, f.ad, m), inv, m),
            1};
}

// Precondition: 1 <= count <= 16.  The starts of the curves f[0..count)
// of one n, as start_from_fractions gives them, by one inverse for all
// (Montgomery's trick: three products a curve more, in place of an
// inverse each); where some curve has no start, each takes its own, so
// that its g is its own.
inline void starts_from_fractions(const curve_fractions* f, int count, const montgomery& m,
                                  curve_start* s) {
    std::uint64_t d[16] = {}, prefix[16] = {};
    for (int k = 0; k < count; ++k) {
        d[k] = mont_mul(f[k].ad, f[k].xd, m);
        prefix[k] = k == 0 ? d[0] : mont_mul(prefix[k - 1], d[k], m);
    }
    std::uint64_t inv = 0;  // the inverse of prefix[k], k going down
    if (mont_inverse(prefix[count - 1], m, inv) != 1) {
        for (int k = 0; k < count; ++k) s[k] = start_from_fractions(f[k], m);
        return;
    }
    for (int k = count - 1; k >= 0; --k) {
        const std::uint64_t inv_d = k == 0 ? inv : mont_mul(inv, prefix[k - 1], m);
        if (k > 0) inv = mont_mul(inv, d[k], m);
        s[k] = {mont_mul(mont_mul(f[k].an, f[k].xd, m), inv_d, m),
                mont_mul(mont_mul(f[k].xn, f[k].ad, m), inv_d, m), 1};
    }
}

// |v| < R/2.  The form of the integer v mod n.
inline std::uint64_t signed_form(std::int64_t v, const montgomery& m) {
    const std::uint64_t magnitude =
        v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t f = to_mont(magnitude, m);  // any value below R is accepted
    return v < 0 && f != 0 ? m.n - f : f;
}

// A curve of the table (ecm/generated/torsion_curves.hpp).
inline curve_fractions table_fractions(const montgomery& m, const rational_curve& c) {
    return {signed_form(c.a24_num, m), signed_form(c.a24_den, m), signed_form(c.w_num, m),
            signed_form(c.w_den, m)};
}
inline curve_start table_start(const montgomery& m, const rational_curve& c) {
    return start_from_fractions(table_fractions(m, c), m);
}

// Curves with rational torsion Z/12, one for each point of the auxiliary
// curve E0: v^2 = u^3 - 12u, of rank 1 over the rationals with generator
// P0 = (-2, 4): a family due to P. L. Montgomery (see P. Zimmermann and
// B. Dodson, "20 years of ECM", ANTS 2006).  For kP0 = (u, v), k >= 2:
//   t^2 = (u^2 - 12) / (4u) = v^2 / (4u^2),   a = (t^2 - 1) / (t^2 + 3),
//   A = (-3a^4 - 6a^2 + 1) / (4a^3),           x0 = (3a^2 + 1) / (4a),
// and the curve's point with x = x0 has infinite order.  Written with
// t^2 = tn / td, tn = u^2 - 12, td = 4u, and a = an / ad, an = tn - td,
// ad = tn + 3 td, these are
//   (A + 2) / 4 = -(a - 1)^3 (3a + 1) / (16 a^3) = 16 tn td^3 / (an^3 ad),
//   x0 = (3 an^2 + ad^2) / (4 an ad),
// since an - ad = -4 td and 3 an + ad = 4 tn.  (k = 1 gives a = 0, no
// curve.)  The family is as large as the multiples of P0, which modulo a
// prime p of 31 bits repeat only after about p of them: whatever the
// place where n's curves start, a prime sees fresh curves there, so no
// prime can be chosen that few of them find.  tools/family.gp checks the
// torsion and the point over the rationals, ecm_curves_test the group
// orders modulo small primes.
//
// Since t^2 depends on u alone, the points are computed modulo n through
// u alone, as projective pairs (X : Z), u = X / Z, so that no step needs
// an inverse; the curve's start then takes one, as every curve's does.
// On E0 (a = -12, b = 0) the doubling and the differential addition are
//   u(2Q) = (u^2 + 12)^2 / (4u (u^2 - 12)),
//   u(Q + R) u(Q - R) = (u_Q u_R + 12)^2 / (u_Q - u_R)^2,
// and a pair (kP0, (k+1)P0) has difference P0, so a ladder over the bits of
// k reaches kP0, and each next multiple is one addition with P0.
struct family_point {
    std::uint64_t x, z;
};

// 2Q: X' = (X^2 + 12 Z^2)^2, Z' = 4 X Z (X^2 - 12 Z^2).  Five products.
inline family_point family_double(const family_point& q, const montgomery& m) {
    const std::uint64_t n = m.n;
    auto twice = [n](std::uint64_t a) { return add_mod(a, a, n); };
    const std::uint64_t xx = mont_sqr(q.x, m), zz = mont_sqr(q.z, m);
    const std::uint64_t zz4 = twice(twice(zz)), zz12 = add_mod(twice(zz4), zz4, n);
    const std::uint64_t xz4 = twice(twice(mont_mul(q.x, q.z, m)));
    return {mont_sqr(add_mod(xx, zz12, n), m), mont_mul(xz4, sub_mod(xx, zz12, n), m)};
}

// Q + R given D = Q - R (not the zero point):
// X = Z_D (X_Q X_R + 12 Z_Q Z_R)^2, Z = X_D (X_Q Z_R - X_R Z_Q)^2.  With
// R = P0 = (-2 : 1) every product but the last four is a sum.  When Q = R
// modulo a prime p of n the result is 0 modulo p, and so is every later
// point: their curves then fail at once, which costs nothing but the
// curve.
inline family_point family_add(const family_point& q, const family_point& r, const family_point& d,
                               const montgomery& m) {
    const std::uint64_t n = m.n;
    const std::uint64_t zz = mont_mul(q.z, r.z, m);
    const std::uint64_t zz4 = add_mod(add_mod(zz, zz, n), add_mod(zz, zz, n), n);
    const std::uint64_t zz12 = add_mod(add_mod(zz4, zz4, n), zz4, n);
    const std::uint64_t sum = add_mod(mont_mul(q.x, r.x, m), zz12, n);
    const std::uint64_t difference = sub_mod(mont_mul(q.x, r.z, m), mont_mul(r.x, q.z, m), n);
    return {mont_mul(d.z, mont_sqr(sum, m), m), mont_mul(d.x, mont_sqr(difference, m), m)};
}

inline family_point family_add_p0(const family_point& q, const family_point& d,
                                  const montgomery& m) {
    const std::uint64_t n = m.n;
    auto twice = [n](std::uint64_t a) { return add_mod(a, a, n); };
    const std::uint64_t z4 = twice(twice(q.z));
    const std::uint64_t sum = sub_mod(add_mod(twice(z4), z4, n), twice(q.x), n);  // 12Z - 2X
    const std::uint64_t difference = add_mod(q.x, twice(q.z), n);                 // X + 2Z
    return {mont_mul(d.z, mont_sqr(sum, m), m), mont_mul(d.x, mont_sqr(difference, m), m)};
}

// P0 = (-2 : 1) as forms.
inline family_point family_p0(const montgomery& m) {
    return {sub_mod(0, add_mod(m.one, m.one, m.n), m.n), m.one};
}

// Precondition: k >= 1.  The pair (kP0, (k+1)P0) modulo n, by
// Montgomery's ladder from the top bit of k down: eleven products a bit.
struct family_pair {
    family_point q, next;
};
inline family_pair family_multiple_pair(std::uint64_t k, const montgomery& m) {
    const family_point p0 = family_p0(m);
    family_point r0 = p0, r1 = family_double(p0, m);
    for (int i = static_cast<int>(std::bit_width(k)) - 2; i >= 0; --i) {
        if ((k >> i) & 1) {
            r0 = family_add(r1, r0, p0, m);
            r1 = family_double(r1, m);
        } else {
            r1 = family_add(r1, r0, p0, m);
            r0 = family_double(r0, m);
        }
    }
    return {r0, r1};
}

// Precondition: k >= 1.  The point kP0 modulo n.
inline family_point family_multiple(std::uint64_t k, const montgomery& m) {
    return family_multiple_pair(k, m).q;
}

// The family's curve of the point q = kP0, k >= 2.
// tn = X^2 - 12 Z^2 and td = 4 X Z, so that t^2 = tn / td.
inline curve_fractions family_fractions(const family_point& q, const montgomery& m) {
    const std::uint64_t n = m.n;
    auto twice = [n](std::uint64_t a) { return add_mod(a, a, n); };
    const std::uint64_t zz4 = twice(twice(mont_sqr(q.z, m)));
    const std::uint64_t tn = sub_mod(mont_sqr(q.x, m), add_mod(twice(zz4), zz4, n), n);
    const std::uint64_t td = twice(twice(mont_mul(q.x, q.z, m)));
    const std::uint64_t an = sub_mod(tn, td, n);
    const std::uint64_t ad = add_mod(tn, add_mod(twice(td), td, n), n);
    const std::uint64_t an2 = mont_sqr(an, m);
    const std::uint64_t td3 = mont_mul(mont_sqr(td, m), td, m);
    const std::uint64_t num = twice(twice(twice(twice(mont_mul(tn, td3, m)))));
    const std::uint64_t den = mont_mul(mont_mul(an2, an, m), ad, m);
    const std::uint64_t xn = add_mod(add_mod(twice(an2), an2, n), mont_sqr(ad, m), n);
    const std::uint64_t xd = twice(twice(mont_mul(an, ad, m)));
    return {num, den, xn, xd};
}
inline curve_start family_start(const family_point& q, const montgomery& m) {
    return start_from_fractions(family_fractions(q, m), m);
}

// The curves tried for n depend on n.  A prime p defeats a curve (its
// order modulo p is not smooth enough) with some probability, independently
// from curve to curve; so with one fixed order of curves, primes can be
// searched for that defeat the first k curves, and the product of two such
// primes fails at least k curves.  The same is true of any small set of
// curves, wherever n starts in it: among the 128 curves of the table, some
// primes are found by only a few, and products of them fail most table
// curves.  So n's curves come from the Z/12 family above, from a place a
// seed mixed from n picks among 2^16: whatever primes are chosen, the
// curves tried for their product are as likely to find them as any
// others.  The same n always gets the same curves, hence the same answer
// in the same time.
//
// What the seed cannot even out is the class of the primes modulo 12.
// Every curve here has a rational point of order 4 (Z/12) or full
// rational 2-torsion (Z/2 x Z/8), and the family's a point of order 3;
// modulo p their groups can hold Z/4 x Z/4 only where p = 1 (mod 4), and
// Z/3 x Z/3 only where p = 1 (mod 3), since the Weil pairing puts the
// fourth or the third roots of unity into F_p.  So these curves find the
// primes p = 1 (mod 12) most often and p = 11 (mod 12), safe primes among
// them, least: at 64 bits balanced products of two primes of class 1, 5,
// 7 and 11 need 5.51, 6.29, 6.01 and 6.92 curves, all products 6.17, at
// 63 bits 5.01, 5.67, 5.44, 6.21 and 5.56 (bench/tail -b 64 --by-class,
// and -b 63, on a processor without IFMA).  One curve alone, with the
// bounds of 61 to 64 bits, finds a 32-bit prime as often as this, by
// family (tools/classes.gp): Z/12 favours p = 1 (mod 4) and p = 1 (mod 3)
// (the parts of its rate along (-1/p) and (-3/p)), Z/2 x Z/8 the first
// about as much, Suyama's Z/6 the second; curves with torsion Z/2 alone,
// whose groups need neither, turn the classes slightly the other way but
// find far fewer primes.
//
// Evening the classes out costs every other class what class 11 pays now.
// The cheapest way found: a family curve started at x = 2 in place of x0
// lies modulo p on the curve or on its quadratic twist, as p has it, and
// where p = 11 (mod 12) 24 divides 2p + 2, so that the twist's order, 2p +
// 2 minus the curve's, is divisible by 12 too, and as smooth: such primes
// lose nothing, the others a point of order 3 or powers of 2.  With the
// family's curves 0, 1 and 3 of each five started so, class 11 stayed
// where it was and every class came close to the mean at 63 and 64 bits
// (class 7 the highest), but the mean of all rose clearly, in curves and
// in time, at both sizes (bench/worst on 2,000 products of 64 bits and of
// 62 to 63, an AMD EPYC Zen 3 without IFMA); with every second curve
// started so, the classes stayed nearly as close, for fewer curves more
// and less time more.  Curves with torsion Z/2 alone in three of
// each four places after the table evened the classes as well as the
// first way did, for more curves still.  Either way
// every product pays for a choice only an attacker makes, and a product
// of two primes = 11 (mod 12) costs no more than it would then; so the
// curves stay as they are.
//
// The seed is the finaliser of the splitmix64 generator: a bijection of
// 64-bit words, each output bit depending on every input bit.
constexpr std::uint64_t curve_seed(std::uint64_t n) {
    std::uint64_t z = n + 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

// The multiple of P0 whose curve comes first of the family's for the seed,
// in [2, 2^16 + 2); the later ones follow it, one after another.  Reaching
// the first takes a ladder of 16 bits on E0 modulo n, 11 products a bit,
// a small part of one curve's stage 1 at 63 bits; a wider place would
// cost more and buy nothing (the multiples repeat modulo p only after
// about p of them).
constexpr std::uint64_t family_first(std::uint64_t seed) { return 2 + (seed >> 48); }

// The first curves tried for the seed, `table_count` of them, come from the
// table of curves with torsion Z/2 x Z/8
// (ecm/generated/torsion_curves.hpp), consecutive from the place the seed
// picks: they cost no walk on E0, so that the numbers they split never pay
// for one.  split() takes one where a cheap first curve comes first (it
// splits most composite rests of random numbers), and two below 54 bits,
// where the walk costs more beside a curve and most numbers need no more
// than two (bench/engine_bench semiprime_of_bits); the lanes take four
// (lanes/ifma/ecm52_definitions.hpp), a curve there costing a sixteenth of
// a round in a batch.  A table curve finds a prime about as often as a
// curve of the family, and a few curves of 128 are little for an adversary:
// primes that few table curves find cost their products those curves at
// most (bench/adversary --table).  At most eight, half a round of a batch
// at worst.
inline constexpr int max_table_count = 8;
inline curve_fractions table_curve_fractions(const montgomery& m, std::uint64_t seed, int k) {
    const std::uint64_t i = (seed + static_cast<std::uint64_t>(k)) % torsion_curve_count;
    return table_fractions(m, torsion_curves[i]);
}
inline curve_start table_curve(const montgomery& m, std::uint64_t seed, int k) {
    return start_from_fractions(table_curve_fractions(m, seed, k), m);
}

// Precondition: 1 <= table_count <= max_table_count.  The curves of one n
// in order, each computed from the one before: table_count of the table,
// then the family's curves of the multiples family_first, family_first + 1,
// ... of P0, each point the one before plus P0.
class curve_sequence {
public:
    curve_sequence(const montgomery& m, std::uint64_t seed, int table_count)
        : m_(m), seed_(seed), table_count_(table_count) {}

    curve_start next() { return start_from_fractions(next_fractions(), m_); }

    // Precondition: 1 <= count <= 16.  The next count curves, as next()
    // gives them, into s[0..count), their starts from one inverse
    // (starts_from_fractions).
    void next(curve_start* s, int count) {
        curve_fractions f[16];
        for (int k = 0; k < count; ++k) f[k] = next_fractions();
        starts_from_fractions(f, count, m_, s);
    }

    // The next curve before its inverse.  Compiled once, in
    // ecm/curves.cpp, rather than in every file that runs curves: a call
    // beside a curve's thousands of products costs nothing.
    curve_fractions next_fractions();

private:
    const montgomery& m_;
    std::uint64_t seed_;
    int table_count_;
    int count_ = 0;
    family_point q_{}, next_{};  // kP0 and (k+1)P0 for the curve last given
};

// Preconditions: k >= 0, and table_count as for curve_sequence.  Curve k
// of the sequence for the seed, computed alone (the tests and the
// benchmark tools ask for single curves; split() walks the sequence).
inline curve_start nth_curve(const montgomery& m, std::uint64_t seed, int k, int table_count) {
    if (k < table_count) return table_curve(m, seed, k);
    const std::uint64_t multiple = family_first(seed) + static_cast<std::uint64_t>(k - table_count);
    return family_start(family_multiple(multiple, m), m);
}

}  // namespace fenjie
