// Elliptic curves modulo a small prime p the plain way, for the tests of
// the curve arithmetic, the curves and ECM: each curve's start from its
// rational or family form in plain residues, its number of points by
// counting, and the order of its starting point.
//
// All of it uses the reference arithmetic (unsigned __int128 remainders)
// and plain residues, apart from the engine's Montgomery forms; only
// point_order() uses the engine's ladder, whose own test checks it against
// affine multiples first.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "arithmetic/montgomery.hpp"
#include "ecm/curve_arithmetic.hpp"
#include "ecm/curves.hpp"
#include "ecm/generated/torsion_curves.hpp"
#include "reference.hpp"

namespace fenjie_test {

// The engine's Montgomery setting, in which the ladder below runs.
using fenjie::montgomery;

// 1 / a mod p, p prime, a != 0 mod p.
inline u64 inv_prime(u64 a, u64 p) { return powmod(a, p - 2, p); }

// x^3 + A x^2 + x mod p: the right-hand side of y^2 on the curve with A.
inline u64 curve_rhs(u64 x, u64 A, u64 p) {
    return (mulmod(mulmod(x, x, p), (x + A) % p, p) + x) % p;
}

// The Legendre symbol (t / p), p an odd prime, by Euler's criterion.
inline int legendre(u64 t, u64 p) {
    return t % p == 0 ? 0 : powmod(t, (p - 1) / 2, p) == 1 ? 1 : -1;
}

// The number of points of y^2 = x^3 + A x^2 + x over F_p, A = 4 a24 - 2.
inline u64 curve_points(u64 a24, u64 p) {
    const u64 A = (4 * a24 + p - 2) % p;
    long long points = static_cast<long long>(p) + 1;
    for (u64 x = 0; x < p; ++x) points += legendre(curve_rhs(x, A, p), p);
    return static_cast<u64>(points);
}

// Whether kP is the zero point for P = (x : 1), with the engine's ladder
// (checked against affine arithmetic by curve_arithmetic_test).
inline bool kills(u64 x, u64 k, u64 a24, const montgomery& m) {
    return fenjie::ladder<fenjie::exact_ops>(x, &k, static_cast<int>(std::bit_width(k)), a24, m)
               .z == 0;
}

// A curve modulo a prime p in plain residues: a24 = (A + 2)/4 and the x of
// its starting point.
struct plain_curve {
    u64 a24;
    u64 x0;
};

// a / b mod p for the signed integers of the curve table; b != 0 mod p.
inline u64 plain_ratio(std::int64_t a, std::int64_t b, u64 p) {
    auto residue = [p](std::int64_t v) {
        const u64 r = static_cast<u64>(v < 0 ? -v : v) % p;
        return v < 0 && r != 0 ? p - r : r;
    };
    return mulmod(residue(a), inv_prime(residue(b), p), p);
}

// A curve the tests run: the table's curve `which` (0-based), or the
// curve of the multiple `which` >= 2 of P0 in the family with torsion Z/12
// (ecm/curves.hpp).
struct test_curve {
    bool table;
    u64 which;
};

// Family curves at the start of the family and where the engine's
// sequences start, and table curves.
inline const test_curve some_curves[] = {
    {false, 2},
    {true, 0},
    {true, 1},
    {true, 2},
    {false, 5},
    {false, fenjie::family_first(fenjie::curve_seed(123456789))},
    {false, fenjie::family_first(~u64{0}) + 399}};

// The engine's start of the curve.
inline fenjie::curve_start engine_start(test_curve c, const montgomery& m) {
    return c.table ? fenjie::table_start(m, fenjie::torsion_curves[c.which])
                   : fenjie::family_start(fenjie::family_multiple(c.which, m), m);
}

// The point k P0 on v^2 = u^3 - 12u modulo a prime p > 3, P0 = (-2, 4), in
// affine coordinates by doubling and adding.  Returns false when a step
// meets the zero point or a vertical line.
inline bool plain_family_point(u64 k, u64 p, u64& u, u64& v) {
    const u64 u0 = p - 2, v0 = 4;
    u = u0;
    v = v0;
    for (int i = static_cast<int>(std::bit_width(k)) - 2; i >= 0; --i) {
        if (v == 0) return false;
        // tangent slope (3u^2 - 12) / (2v)
        const u64 l = mulmod((3 * mulmod(u, u, p) + p - 12 % p) % p, inv_prime(2 * v % p, p), p);
        const u64 u2 = (mulmod(l, l, p) + 2 * (p - u)) % p;
        v = (mulmod(l, (u + p - u2) % p, p) + p - v) % p;
        u = u2;
        if ((k >> i) & 1) {
            if (u == u0) return false;
            const u64 m = mulmod((v0 + p - v) % p, inv_prime((u0 + p - u) % p, p), p);
            const u64 u3 = (mulmod(m, m, p) + 2 * p - u - u0) % p;
            v = (mulmod(m, (u + p - u3) % p, p) + p - v) % p;
            u = u3;
        }
    }
    return true;
}

// The curve modulo a prime p in plain arithmetic.  Returns false when a
// denominator vanishes modulo p.  A family curve comes from the published
// formulas as they stand: t^2 = (u^2 - 12) / (4u), a = (t^2 - 1) / (t^2 + 3),
// A = (-3a^4 - 6a^2 + 1) / (4a^3), x0 = (3a^2 + 1) / (4a).
inline bool plain_start(test_curve t, u64 p, plain_curve& c) {
    if (t.table) {
        const fenjie::rational_curve& r = fenjie::torsion_curves[t.which];
        if (r.a24_den % static_cast<std::int64_t>(p) == 0 ||
            r.w_den % static_cast<std::int64_t>(p) == 0)
            return false;
        c = {plain_ratio(r.a24_num, r.a24_den, p), plain_ratio(r.w_num, r.w_den, p)};
        return true;
    }
    u64 u = 0, v = 0;
    if (!plain_family_point(t.which, p, u, v) || u == 0) return false;
    const u64 t2 = mulmod((mulmod(u, u, p) + p - 12 % p) % p, inv_prime(4 * u % p, p), p);
    if ((t2 + 3) % p == 0) return false;
    const u64 a = mulmod((t2 + p - 1) % p, inv_prime((t2 + 3) % p, p), p);
    if (a == 0) return false;
    const u64 a2 = mulmod(a, a, p), a4 = mulmod(a2, a2, p);
    const u64 A = mulmod((3 * (p - a4) + 6 * (p - a2) + 1) % p,
                         inv_prime(mulmod(4, mulmod(a2, a, p), p), p), p);
    c = {mulmod((A + 2) % p, inv_prime(4, p), p),
         mulmod((3 * a2 + 1) % p, inv_prime(4 * a % p, p), p)};
    return true;
}

// The order of the curve's starting point modulo p, from the number of
// points of the curve (or of its twist, when the point lies on that) and
// then dividing out what the point does not need.  Returns 0 when the
// curve is singular modulo p.
inline u64 point_order(plain_curve c, u64 p) {
    const u64 A = (4 * c.a24 + p - 2) % p;
    if (A == 2 || A == p - 2) return 0;
    u64 order = curve_points(c.a24, p);
    if (legendre(curve_rhs(c.x0, A, p), p) < 0) order = 2 * p + 2 - order;  // the twist's
    const montgomery m = fenjie::mont_setup(p);
    const u64 ma24 = fenjie::to_mont(c.a24, m), mx0 = fenjie::to_mont(c.x0, m);
    EXPECT_TRUE(kills(mx0, order, ma24, m)) << "x0 " << c.x0 << " p " << p;
    for (u64 rest = order; rest > 1;) {
        const u64 l = least_factor(rest);
        while (rest % l == 0) rest /= l;
        while (order % l == 0 && kills(mx0, order / l, ma24, m)) order /= l;
    }
    return order;
}

}  // namespace fenjie_test
