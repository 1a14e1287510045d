// The curve arithmetic (x-only Montgomery doubling and the ladder) against
// multiples of a point computed in affine coordinates by the textbook
// chord-and-tangent formulas, modulo small primes, in each arithmetic.
//
// The references use unsigned __int128 and plain residues, not the
// engine's Montgomery arithmetic, so a fault there cannot cancel out.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "arithmetic/montgomery.hpp"
#include "curve_reference.hpp"
#include "ecm/curve_arithmetic.hpp"
#include "reference.hpp"

namespace {

using namespace fenjie;
using fenjie_test::curve_rhs;
using fenjie_test::inv_prime;
using fenjie_test::mulmod;
using fenjie_test::powmod;
using u64 = std::uint64_t;

// x/z of an xz_point as a plain residue; z must be a unit.
u64 affine_x(xz_point p, const montgomery& m) {
    const u64 x = from_mont(p.x, m), z = from_mont(p.z, m);
    return mulmod(x, inv_prime(z, m.n), m.n);
}

// A point of y^2 = x^3 + A x^2 + x over F_p in affine coordinates, or the
// zero point.
struct affine {
    u64 x, y;
    bool zero;
};

affine affine_add(affine a, affine b, u64 A, u64 p) {
    if (a.zero) return b;
    if (b.zero) return a;
    u64 lambda;
    if (a.x == b.x) {
        if ((a.y + b.y) % p == 0) return {0, 0, true};
        // (3x^2 + 2Ax + 1) / 2y
        const u64 num = (3 * mulmod(a.x, a.x, p) + 2 * mulmod(A, a.x, p) + 1) % p;
        lambda = mulmod(num, inv_prime(2 * a.y % p, p), p);
    } else {
        lambda = mulmod((b.y + p - a.y) % p, inv_prime((b.x + p - a.x) % p, p), p);
    }
    const u64 x = (mulmod(lambda, lambda, p) + 3 * p - A - a.x - b.x) % p;
    const u64 y = (mulmod(lambda, (a.x + p - x) % p, p) + p - a.y) % p;
    return {x, y, false};
}

// The ladder and doubling against affine multiples, in the arithmetic Ops.
template <typename Ops>
void expect_ladder_agrees_with_affine_multiples() {
    for (const u64 p : {1009ull, 65537ull, 1000003ull}) {
        const montgomery m = mont_setup(p);
        for (const u64 A : {5ull, 6ull, 1234ull % p}) {
            // A point: the first x whose right-hand side is a square.
            affine P{0, 0, true};
            for (u64 x = 2; P.zero; ++x) {
                const u64 rhs = curve_rhs(x, A, p);
                if (rhs == 0 || powmod(rhs, (p - 1) / 2, p) != 1) continue;
                for (u64 y = 1; y < p; ++y)
                    if (mulmod(y, y, p) == rhs) {
                        P = {x, y, false};
                        break;
                    }
            }
            const u64 a24 = to_mont(mulmod((A + 2) % p, inv_prime(4, p), p), m);
            const u64 px = to_mont(P.x, m);
            affine multiple = P;
            for (u64 k = 1; k <= 300; ++k) {
                const xz_point q = ladder<Ops>(px, &k, static_cast<int>(std::bit_width(k)), a24, m);
                if (multiple.zero) {
                    EXPECT_EQ(from_mont(q.z, m), 0u) << "p " << p << " A " << A << " k " << k;
                } else {
                    ASSERT_NE(from_mont(q.z, m), 0u) << "p " << p << " A " << A << " k " << k;
                    EXPECT_EQ(affine_x(q, m), multiple.x) << "p " << p << " A " << A << " k " << k;
                }
                // The building blocks on their own: 2(kP) and kP + P.
                if (!multiple.zero && multiple.y != 0) {
                    const affine twice = affine_add(multiple, multiple, A, p);
                    const xz_point d = xdbl<Ops>(q, a24, m);
                    if (!twice.zero) {
                        EXPECT_EQ(affine_x(d, m), twice.x);
                    }
                }
                multiple = affine_add(multiple, P, A, p);
            }
        }
    }
}

TEST(CurveArithmetic, LadderAgreesWithAffineMultiples) {
    expect_ladder_agrees_with_affine_multiples<exact_ops>();
    expect_ladder_agrees_with_affine_multiples<half_lazy_ops>();
    expect_ladder_agrees_with_affine_multiples<lazy_ops>();
}

}  // namespace
