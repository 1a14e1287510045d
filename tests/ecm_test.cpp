// The engine's inner methods against plain references: the elliptic-curve
// arithmetic against affine formulas, each curve's success against the
// order of its point computed by counting points, Hart's method and its
// square root, the windowed
// exponentiation against square-and-multiply, the modular inverse, and the
// primality test against every strong pseudoprime to base 2 in a range.
//
// The references use unsigned __int128 and small moduli directly, not the
// engine's Montgomery arithmetic, so a fault there cannot cancel out.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ecm.hpp"
#include "hart_one_line.hpp"
#include "miller_rabin.hpp"
#include "primality.hpp"
#include "reference_arithmetic.hpp"
#include "trial_division.hpp"
#include <fenjie/factorize.hpp>

namespace {

using namespace fenjie;
using u64 = std::uint64_t;

#ifdef FENJIE_LONG_TESTS
constexpr u64 pseudoprime_limit = u64{1} << 28;
#else
constexpr u64 pseudoprime_limit = u64{1} << 22;
#endif

using fenjie_test::mulmod;
using fenjie_test::powmod;

// p prime.
u64 inv_prime(u64 a, u64 p) { return powmod(a, p - 2, p); }

// x^3 + A x^2 + x mod p: the right-hand side of y^2 on the curve with A.
u64 curve_rhs(u64 x, u64 A, u64 p) { return (mulmod(mulmod(x, x, p), (x + A) % p, p) + x) % p; }

bool slow_prime(u64 n) {
    if (n < 2) return false;
    for (u64 d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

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

// The smallest prime factor of n.
u64 least_factor(u64 n) {
    for (u64 d = 2; d * d <= n; ++d)
        if (n % d == 0) return d;
    return n;
}

// Whether kP is the zero point for P = (x : 1), with the engine's ladder
// (checked above against affine arithmetic).
bool kills(u64 x, u64 k, u64 a24, const montgomery& m) {
    return ladder<exact_ops>(x, &k, static_cast<int>(std::bit_width(k)), a24, m).z == 0;
}

// A curve modulo a prime p in plain residues: a24 = (A + 2)/4 and the x of
// its starting point.
struct plain_curve {
    u64 a24;
    u64 x0;
};

// a / b mod p for the signed integers of the curve table; b != 0 mod p.
u64 plain_ratio(std::int64_t a, std::int64_t b, u64 p) {
    auto residue = [p](std::int64_t v) {
        const u64 r = static_cast<u64>(v < 0 ? -v : v) % p;
        return v < 0 && r != 0 ? p - r : r;
    };
    return mulmod(residue(a), inv_prime(residue(b), p), p);
}

// A curve the tests run: the table's curve `which` (0-based), or
// Suyama's curve of sigma = which.
struct test_curve {
    bool table;
    u64 which;
};

// Suyama's curves at both ends of their range, and table curves.
const test_curve some_curves[] = {{false, 11},
                                  {true, 0},
                                  {true, 1},
                                  {true, 2},
                                  {false, 6},
                                  {false, ecm_sigma(curve_seed(123456789), 0)},
                                  {false, ecm_sigma(~u64{0}, 399)}};

// The engine's start of the curve.
curve_start engine_start(test_curve c, const montgomery& m) {
    return c.table ? table_start(m, torsion_curves[c.which]) : suyama_start(m, c.which);
}

// The curve modulo a prime p in plain arithmetic.  Returns false when a
// denominator vanishes modulo p.
bool plain_start(test_curve t, u64 p, plain_curve& c) {
    if (t.table) {
        const rational_curve& r = torsion_curves[t.which];
        if (r.a24_den % static_cast<std::int64_t>(p) == 0 ||
            r.w_den % static_cast<std::int64_t>(p) == 0)
            return false;
        c = {plain_ratio(r.a24_num, r.a24_den, p), plain_ratio(r.w_num, r.w_den, p)};
        return true;
    }
    const u64 sigma = t.which % p;
    const u64 u = (mulmod(sigma, sigma, p) + p - 5 % p) % p, v = 4 * sigma % p;
    if (u == 0 || v == 0) return false;
    const u64 u3 = mulmod(mulmod(u, u, p), u, p), v3 = mulmod(mulmod(v, v, p), v, p);
    const u64 vu = (v + p - u) % p;
    const u64 num = mulmod(mulmod(mulmod(vu, vu, p), vu, p), (3 * u + v) % p, p);
    const u64 den = mulmod(16, mulmod(u3, v, p), p);
    if (den == 0) return false;
    c = {mulmod(num, inv_prime(den, p), p), mulmod(u3, inv_prime(v3, p), p)};
    return true;
}

int legendre(u64 t, u64 p) { return t % p == 0 ? 0 : powmod(t, (p - 1) / 2, p) == 1 ? 1 : -1; }

// The number of points of y^2 = x^3 + A x^2 + x over F_p, A = 4 a24 - 2.
u64 curve_points(u64 a24, u64 p) {
    const u64 A = (4 * a24 + p - 2) % p;
    long long points = static_cast<long long>(p) + 1;
    for (u64 x = 0; x < p; ++x) points += legendre(curve_rhs(x, A, p), p);
    return static_cast<u64>(points);
}

// The order of the curve's starting point modulo p, from the number of
// points of the curve (or of its twist, when the point lies on that) and
// then dividing out what the point does not need.  Returns 0 when the
// curve is singular modulo p.
u64 point_order(plain_curve c, u64 p) {
    const u64 A = (4 * c.a24 + p - 2) % p;
    if (A == 2 || A == p - 2) return 0;
    u64 order = curve_points(c.a24, p);
    if (legendre(curve_rhs(c.x0, A, p), p) < 0) order = 2 * p + 2 - order;  // the twist's
    const montgomery m = mont_setup(p);
    const u64 ma24 = to_mont(c.a24, m), mx0 = to_mont(c.x0, m);
    EXPECT_TRUE(kills(mx0, order, ma24, m)) << "x0 " << c.x0 << " p " << p;
    for (u64 rest = order; rest > 1;) {
        const u64 l = least_factor(rest);
        while (rest % l == 0) rest /= l;
        while (order % l == 0 && kills(mx0, order / l, ma24, m)) order /= l;
    }
    return order;
}

// A curve finds p when its point's order modulo p divides the stage-1
// multiplier, or divides it times a baby j or one of the numbers
// i*wheel +- j that stage 2 tries (every prime in (B1, B2] among them).
// Checked for many (p, curve), n = p * (a prime above 2^40): each
// predicted split must
// happen, in each stage, and other curves find nothing but by the one
// degenerate road described below.
template <typename Ops>
void expect_curves_find_what_their_orders_allow() {
    using plan = ecm_plan<40, 2000>;
    constexpr u64 big = 1099511627791;  // the least prime above 2^40
    int stage1 = 0, by_babies = 0, stage2 = 0;
    for (u64 p = 20011; stage2 < 40 || stage1 < 40 || by_babies < 20; p += 2) {
        if (!slow_prime(p)) continue;
        const montgomery m = mont_setup(p * big);
        for (const test_curve k : some_curves) {
            plain_curve c{};
            if (!plain_start(k, p, c)) continue;
            const u64 order = point_order(c, p);
            if (order == 0) continue;
            // rest: the order of the point after stage 1, what the
            // stage-1 multiplier leaves of the order.
            u64 rest = order;
            for (u64 q = 2; q <= plan::b1 && rest > 1; ++q) {
                if (!slow_prime(q)) continue;
                u64 power = 1;
                while (power * q <= plan::b1) power *= q;
                while (rest % q == 0 && power > 1) {
                    rest /= q;
                    power /= q;
                }
            }
            // Stage 2 then finds p when rest is a baby j (then jP is the
            // zero point, and scaling the babies meets Z = 0 mod p), or
            // divides i*wheel +- j for a pair it tries: the giant and the
            // baby then agree.
            bool by_baby = false;
            for (const std::uint32_t j : ecm_detail::baby.j)
                by_baby = by_baby || (rest > 1 && rest == j);
            bool by_stage2 = false;
            for (int k = 0; k < plan::pair_count && rest > 1; ++k) {
                const u64 g = (plan::table.pairs[k] >> 5) * u64{ecm_detail::wheel};
                const u64 j = ecm_detail::baby.j[plan::table.pairs[k] & 31];
                by_stage2 = by_stage2 || (g + j) % rest == 0 || (g - j) % rest == 0;
            }
            const bool by_stage1 = rest == 1;
            const u64 d = ecm_curve<plan, Ops>(m, engine_start(k, m));
            const std::string what = "p " + std::to_string(p) + " curve " +
                                     std::to_string(k.which) + " order " + std::to_string(order) +
                                     " d " + std::to_string(d);
            if (by_stage1 || by_baby || by_stage2) {
                EXPECT_EQ(d, p) << what;
            } else if (d == p) {
                // Also found, legitimately, when a point on the way is the
                // zero point: a baby or giant difference of small order
                // turns the later points into (0 : 0), which every pair
                // reports.  That needs rest to have a prime factor below
                // wheel/2, and nothing else may find p.
                EXPECT_LT(least_factor(rest), u64{ecm_detail::wheel / 2}) << what;
            } else {
                EXPECT_EQ(d, 1u) << what;
            }
            stage1 += by_stage1;
            by_babies += by_baby;
            stage2 += by_stage2;
        }
    }
}

TEST(Ecm, EachCurveFindsThePrimesItsPointOrderAllows) {
    expect_curves_find_what_their_orders_allow<exact_ops>();
    expect_curves_find_what_their_orders_allow<half_lazy_ops>();
    expect_curves_find_what_their_orders_allow<lazy_ops>();
}

// Products of two primes from the end of the trial table and just past
// it: the table's last group can take all of n before any bound check
// sees it, and a rest just above the table must still come out prime.
TEST(TrialDivision, ProductsAroundTheEndOfTheTable) {
    std::vector<u64> primes;
    for (u64 p = trial_bound - 120; p < trial_bound + 60; ++p)
        if (slow_prime(p)) primes.push_back(p);
    for (const u64 p : primes)
        for (const u64 q : primes) {
            if (q < p) continue;
            const factorization f = factorize(p * q);
            ASSERT_EQ(f.count, 2) << p << " * " << q;
            EXPECT_EQ(f.prime[0], p);
            EXPECT_EQ(f.prime[1], q);
            const factorization g = factorize(2 * 3 * p * q);
            ASSERT_EQ(g.count, 4) << "6 * " << p << " * " << q;
            EXPECT_EQ(g.prime[2], p);
            EXPECT_EQ(g.prime[3], q);
        }
}

std::vector<u64> balanced_semiprimes(int bits, int count, std::mt19937_64& rng) {
    std::vector<u64> v;
    const int a = bits / 2, b = bits - a;
    auto prime_of = [&](int k) {
        for (;;) {
            const u64 x = (u64{1} << (k - 1)) | (rng() & ((u64{1} << (k - 1)) - 1)) | 1;
            if (is_prime(x)) return x;
        }
    };
    while (static_cast<int>(v.size()) < count) {
        const u64 n = prime_of(a) * prime_of(b);
        if (std::bit_width(n) == static_cast<unsigned>(bits)) v.push_back(n);
    }
    return v;
}

// ECM alone (not its rho fallback) splits balanced products of every size
// it is used for, within a number of curves far below the fallback's.
template <typename Plan, typename Ops>
void expect_curves_split(int bits, std::mt19937_64& rng) {
    for (const u64 n : balanced_semiprimes(bits, 40, rng)) {
        const montgomery m = mont_setup(n);
        u64 d = 1;
        for (int k = 0; k < 100 && d == 1; ++k)
            d = ecm_curve<Plan, Ops>(m, nth_curve(m, curve_seed(n), k));
        ASSERT_TRUE(d > 1 && d < n && n % d == 0) << n << " (" << bits << " bits) gave " << d;
        EXPECT_TRUE(is_prime(d) && is_prime(n / d)) << n;
    }
}

TEST(Ecm, CurvesSplitBalancedProductsOfEachSize) {
    std::mt19937_64 rng(4242);
    expect_curves_split<ecm_plan<15, 750>, lazy_ops>(31, rng);
    expect_curves_split<ecm_plan<15, 750>, lazy_ops>(33, rng);
    expect_curves_split<ecm_plan<25, 1250>, lazy_ops>(36, rng);
    expect_curves_split<ecm_plan<40, 2000>, lazy_ops>(42, rng);
    expect_curves_split<ecm_plan<50, 2500>, lazy_ops>(45, rng);
    expect_curves_split<ecm_plan<70, 3500>, lazy_ops>(50, rng);
    expect_curves_split<ecm_plan<100, 5000>, lazy_ops>(53, rng);
    expect_curves_split<ecm_plan<100, 5000>, lazy_ops>(56, rng);
    expect_curves_split<ecm_plan<150, 7000>, lazy_ops>(60, rng);
    expect_curves_split<ecm_plan<175, 8000>, half_lazy_ops>(62, rng);
    expect_curves_split<ecm_plan<200, 10000>, exact_ops>(64, rng);
}

// Two curves in lockstep give exactly what the two give one after the
// other: the ladder's points bit for bit, and the pair's divisor, which is
// the first curve's when it finds one.  The numbers are balanced products
// from sizes where a curve often finds both primes at once (and the careful
// run separates them) to sizes where it mostly finds neither.
template <typename Plan, typename Ops>
void expect_pairs_agree_with_single_curves(int lowest_bits, int highest_bits,
                                           std::mt19937_64& rng) {
    int found[3] = {0, 0, 0};  // by the first curve, by the second, by neither
    for (int i = 0; i < 400; ++i) {
        const int bits = lowest_bits + i % (highest_bits - lowest_bits + 1);
        const u64 n = balanced_semiprimes(bits, 1, rng)[0];
        const montgomery m = mont_setup(n);
        const u64 seed = curve_seed(n);
        const curve_start s0 = nth_curve(m, seed, 2 * i), s1 = nth_curve(m, seed, 2 * i + 1);
        if (s0.g == 1 && s1.g == 1) {
            const auto& t = Plan::table;
            const std::array<xz_point, 2> both =
                ladder<Ops, 2>({s0.x, s1.x}, t.k, t.bits, {s0.a24, s1.a24}, m);
            const xz_point one = ladder<Ops>(s0.x, t.k, t.bits, s0.a24, m);
            const xz_point other = ladder<Ops>(s1.x, t.k, t.bits, s1.a24, m);
            EXPECT_TRUE(both[0].x == one.x && both[0].z == one.z) << n;
            EXPECT_TRUE(both[1].x == other.x && both[1].z == other.z) << n;
        }
        const u64 first = ecm_curve<Plan, Ops>(m, s0);
        const u64 expected = first != 1 ? first : ecm_curve<Plan, Ops>(m, s1);
        EXPECT_EQ((ecm_curve_pair<Plan, Ops>(m, s0, s1)), expected) << n << " curves " << 2 * i;
        ++found[first != 1 ? 0 : expected != 1 ? 1 : 2];
    }
    // Each way out of the pair was taken.
    EXPECT_GT(found[0], 10);
    EXPECT_GT(found[1], 10);
    EXPECT_GT(found[2], 10);
}

TEST(Ecm, CurvesInLockstepAgreeWithCurvesOneAtATime) {
    std::mt19937_64 rng(4343);
    expect_pairs_agree_with_single_curves<ecm_plan<40, 2000>, lazy_ops>(24, 52, rng);
    expect_pairs_agree_with_single_curves<ecm_plan<40, 2000>, half_lazy_ops>(24, 62, rng);
    expect_pairs_agree_with_single_curves<ecm_plan<200, 10000>, exact_ops>(30, 64, rng);
}

TEST(Ecm, SplitTerminatesWithoutCurves) {
    // With no curves at all the fallback alone must split.
    for (const u64 n : {u64{1000003} * 1000033, u64{4294967291} * 4294967279}) {
        const u64 d = ecm_split<ecm_plan<40, 2000>, exact_ops>(n, 0);
        EXPECT_TRUE(d > 1 && d < n && n % d == 0) << n;
    }
}

// The square root in double precision is exact on the whole range Hart's
// method uses: at and around every square near the top of it, where a
// rounding error would first show, and on a random sample below.
TEST(Hart, SquareRootIsExactBelowTheLimit) {
    auto check = [](u64 v) {
        const u64 r = floor_sqrt_below_2_52(v);
        ASSERT_TRUE(r * r <= v && (r + 1) * (r + 1) > v) << v << " gave " << r;
    };
    const u64 top = u64{1} << 26;  // floor(sqrt(2^52 - 1)) = 2^26 - 1
    for (u64 k = top - 100000; k < top; ++k)
        for (const u64 v : {k * k - 1, k * k, k * k + 1, k * k + 2 * k}) check(v);
    std::mt19937_64 rng(81);
    for (int i = 0; i < 1000000; ++i) check(rng() >> 12);
    for (u64 v = 0; v < 100000; ++v) check(v);
}

// Hart's method returns proper divisors or, when its steps run out, 1; on
// balanced products of the sizes it serves it nearly always finds one
// (a step or a bound wrong would lose many), and it finds some of every
// size up to its limit.
TEST(Hart, FindsProperDivisorsOrNothing) {
    std::mt19937_64 rng(82);
    for (const int bits : {20, 24, 28, 30, 32, 34, 38, 42}) {
        int found = 0;
        const std::vector<u64> v = balanced_semiprimes(bits, 300, rng);
        for (const u64 n : v) {
            const u64 d = hart_one_line(n);
            if (d == 1) continue;
            ASSERT_TRUE(d > 1 && d < n && n % d == 0) << n << " gave " << d;
            ++found;
        }
        // Measured: all 300 up to 30 bits, 297 at 32, 288 at 34, 38 at 38.
        if (bits <= 32)
            EXPECT_GE(found, 290) << bits << " bits";
        else if (bits <= 34)
            EXPECT_GE(found, 270) << bits << " bits";
        else
            EXPECT_GT(found, 0) << bits << " bits";
    }
    // Squares and the largest n it takes.
    EXPECT_EQ(hart_one_line(u64{65521} * 65521), 65521u);
    const u64 largest = hart_limit / hart_multiplier - 1;
    const u64 d = hart_one_line(largest);
    EXPECT_TRUE(d == 1 || (d > 1 && d < largest && largest % d == 0));
}

TEST(Montgomery, InverseAndWindowedPowerAgreeWithPlainArithmetic) {
    std::mt19937_64 rng(77);
    for (int i = 0; i < 2000; ++i) {
        u64 n = rng() | 1;
        if (i % 3 == 0) n >>= rng() % 60;  // all sizes
        n |= 1;
        if (n < 3) n = 3;
        const montgomery m = mont_setup(n);
        const u64 a = rng() % n;
        u64 inv = 0;
        const u64 g = mont_inverse(to_mont(a, m), m, inv);
        EXPECT_EQ(g, gcd(a, n));
        if (g == 1) {
            EXPECT_EQ(mulmod(from_mont(inv, m), a, n), 1 % n) << a << " mod " << n;
        }

        const u64 e = i % 4 == 0 ? rng() % 40 : rng() >> (rng() % 64);
        const u64 bases[3] = {to_mont(a, m), to_mont(2 % n, m), to_mont(rng() % n, m)};
        u64 y[3];
        mont_pow_lockstep(bases, e, m, y);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(from_mont(y[k], m), powmod(from_mont(bases[k], m), e, n))
                << "base " << k << " e " << e << " n " << n;
        u64 lazy[3];  // the same powers as lazy forms
        if (n < lazy_limit)
            mont_pow_lockstep<3, lazy_ops>(bases, e, m, lazy);
        else if (n < half_lazy_limit)
            mont_pow_lockstep<3, half_lazy_ops>(bases, e, m, lazy);
        else
            continue;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(lazy[k], 2 * n);
            EXPECT_EQ(lazy[k] % n, y[k]) << "base " << k << " e " << e << " n " << n;
        }
    }
}

TEST(Montgomery, GcdAgreesWithTheStandardLibrary) {
    // Zeros, powers of two, equal and random values of every size.
    std::mt19937_64 rng(78);
    std::vector<u64> values = {0, 1, 2, 3, 4, 6, 1u << 20, u64{1} << 63, ~u64{0}, ~u64{0} - 1};
    for (int i = 0; i < 200; ++i) values.push_back(rng() >> (rng() % 64));
    for (const u64 a : values)
        for (const u64 b :
             {values[static_cast<std::size_t>(rng() % values.size())], a, rng() >> (rng() % 64)})
            EXPECT_EQ(gcd(a, b), std::gcd(a, b)) << a << ", " << b;
}

// Lazy products take any inputs below 4n, for n up to the limit, and give
// a value in (0, 2n) of the same residue as the exact product.  The edges
// matter most: n just below 2^60 and inputs just below 4n.
TEST(Montgomery, LazyProductsStayInRangeAndAgree) {
    std::mt19937_64 rng(79);
    std::vector<u64> moduli = {3, 5, 1000003, lazy_limit - 1, lazy_limit - 3, lazy_limit - 5};
    for (int i = 0; i < 200; ++i) moduli.push_back(((rng() % lazy_limit) >> (rng() % 58)) | 1);
    for (const u64 n : moduli) {
        if (n < 3) continue;
        const montgomery m = mont_setup(n);
        const u64 top = 4 * n - 1;
        for (int i = 0; i < 50; ++i) {
            const u64 a = i == 0 ? top : rng() % (4 * n);
            const u64 b = i < 2 ? top : rng() % (4 * n);
            const u64 r = mont_mul_lazy(a, b, m);
            ASSERT_TRUE(r > 0 && r < 2 * n) << a << " * " << b << " mod " << n << " gave " << r;
            EXPECT_EQ(r % n, mont_mul(a % n, b % n, m)) << a << " * " << b << " mod " << n;
        }
    }
}

// A curve gives the same answer in every arithmetic: every test it makes
// is a gcd with n, which sees only the residue.  Checked on random odd n of
// every size each arithmetic serves, up to its limit.
template <typename Ops>
void expect_curves_agree_with_exact_ones(int lowest_bits, int highest_bits, u64 limit) {
    std::mt19937_64 rng(80);
    int found = 0;
    const int sizes = highest_bits - lowest_bits + 1;
    for (int i = 0; i < 300; ++i) {
        const int bits = lowest_bits + i % sizes;
        u64 n = (u64{1} << (bits - 1)) | (rng() & ((u64{1} << (bits - 1)) - 1)) | 1;
        if (i % sizes == sizes - 1) n = limit - 1 - 2 * (rng() % 1000);
        if (n % 3 == 0 || n % 5 == 0 || is_prime(n)) continue;
        const montgomery m = mont_setup(n);
        using plan = ecm_plan<70, 3500>;
        for (const test_curve k : some_curves) {
            const curve_start start = engine_start(k, m);
            const u64 exact = ecm_curve<plan, exact_ops>(m, start);
            EXPECT_EQ((ecm_curve<plan, Ops>(m, start)), exact) << n << " curve " << k.which;
            // The careful run finds what the fast one finds, or separates it.
            if (start.g == 1) {
                const u64 fast = ecm_stages<plan, Ops>(m, start.a24, start.x);
                const u64 careful = ecm_stages<plan, Ops, true>(m, start.a24, start.x);
                // Each careful gcd divides the fast one of its stage.
                if (fast == 1) {
                    EXPECT_EQ(careful, 1u) << n << " curve " << k.which;
                } else if (fast != n) {
                    EXPECT_TRUE(careful > 1 && careful < n && fast % careful == 0)
                        << n << " curve " << k.which << " fast " << fast << " careful " << careful;
                }
            }
            found += exact != 1;
        }
    }
    EXPECT_GT(found, 100);  // the curves did find factors, in both
}

TEST(Ecm, LazyCurvesAgreeWithExactOnes) {
    expect_curves_agree_with_exact_ones<lazy_ops>(43, 60, lazy_limit);
    expect_curves_agree_with_exact_ones<half_lazy_ops>(43, 62, half_lazy_limit);
}

// Each curve of the table modulo small primes: the engine reads it as the
// plain rationals say; its group order is divisible by 16, as its torsion
// Z/2 x Z/8 promises; its point lies on the curve itself, not on the twist
// (which has no such torsion); and the point is not itself a torsion point.
TEST(Ecm, TableCurvesHaveTorsionSixteenAndAPointOfInfiniteOrder) {
    for (int i = 0; i < torsion_curve_count; ++i) {
        const int k = i + 1;
        int primes = 0;
        bool beyond_torsion = false;
        for (u64 p = 1009; primes < 4; p += 2) {
            if (!slow_prime(p)) continue;
            plain_curve c{};
            if (!plain_start({true, static_cast<u64>(i)}, p, c)) continue;
            const u64 A = (4 * c.a24 + p - 2) % p, B = 4 * c.a24 % p;
            if (A == 2 || A == p - 2 || B == 0) continue;  // singular modulo p
            ++primes;
            const montgomery m = mont_setup(p);
            const curve_start start = table_start(m, torsion_curves[i]);
            ASSERT_EQ(start.g, 1u) << "curve " << k << " p " << p;
            EXPECT_EQ(from_mont(start.a24, m), c.a24) << "curve " << k << " p " << p;
            EXPECT_EQ(from_mont(start.x, m), c.x0) << "curve " << k << " p " << p;
            // B v^2 = f(w) has p + 1 + chi(B) sum_w chi(f(w)) points.
            const long long sum =
                static_cast<long long>(curve_points(c.a24, p)) - static_cast<long long>(p) - 1;
            const u64 points =
                static_cast<u64>(static_cast<long long>(p) + 1 + legendre(B, p) * sum);
            EXPECT_EQ(points % 16, 0u) << "curve " << k << " p " << p;
            EXPECT_EQ(legendre(mulmod(curve_rhs(c.x0, A, p), B, p), p), 1)
                << "curve " << k << " p " << p;
            beyond_torsion = beyond_torsion || 16 % point_order(c, p) != 0;
        }
        EXPECT_TRUE(beyond_torsion) << "curve " << k;
    }
}

// Each n has its own sequence of Suyama curves: valid (sigma >= 6) and
// distinct for every seed, the same for the same n, and different for
// neighbouring n.
TEST(Ecm, CurvesAreChosenByTheNumber) {
    for (const u64 seed : {u64{0}, ~u64{0}, curve_seed(0), curve_seed(8472464994202548433u)}) {
        std::set<u64> seen;
        for (int k = 0; k < 401; ++k) {
            const u64 sigma = ecm_sigma(seed, k);
            EXPECT_GE(sigma, 6u) << k;
            EXPECT_LT(sigma, u64{1} << 32) << k;
            EXPECT_TRUE(seen.insert(sigma).second) << "sigma " << sigma << " again at " << k;
        }
    }
    std::set<u64> starts;
    for (u64 n = 1000001; n < 1000001 + 2 * 1000; n += 2) {
        EXPECT_EQ(curve_seed(n), curve_seed(n));
        starts.insert(ecm_sigma(curve_seed(n), 0));
    }
    EXPECT_EQ(starts.size(), 1000u);  // 1000 neighbours, 1000 different starts
}

// The one-prime-at-a-time order of the careful stage 1: odd primes up to
// B1 ascending, each as often as its largest power up to B1 has it as a
// factor, then 2 as often.  For a starting point of the given order,
// returns the steps after which the point is the zero (in last) and after
// which its order divides 2 (in first), or false if it never becomes the
// zero.  The careful run may meet a factor anywhere from first to last:
// a point of order 2 with X = 0 as the difference of the ladder makes
// every sum's Z vanish, a true factor all the same.
struct steps_window {
    int first = 0, last = 0;
};
template <typename Plan>
bool careful_stage1_steps(u64 order, steps_window& w) {
    const auto& t = Plan::table;
    int steps = 0;
    auto take = [&](u64 q) {
        ++steps;
        if (order % q == 0) order /= q;
        if (w.first == 0 && order <= 2) w.first = steps;
        if (order == 1) w.last = steps;
        return order == 1;
    };
    for (int i = 0; i < Plan::odd_primes; ++i)
        for (int e = 0; e < t.power[i]; ++e)
            if (take(t.prime[i])) return true;
    for (int i = 0; i < t.twos; ++i)
        if (take(2)) return true;
    return false;
}

// Products n = p q of two small primes whose curves, fast, find both
// factors at once (gcd n).  The careful run must then separate them when
// the point orders reach 1 at different steps of its stage 1, returning
// the prime that does so first; with both at the same step, and no earlier
// road, it cannot, and returns 1.  Otherwise (orders close together, or
// found in stage 2) any answer but a prime factor or 1 is wrong.
template <typename Ops>
void expect_careful_runs_separate() {
    using plan = ecm_plan<40, 2000>;
    std::vector<u64> primes;
    for (u64 p = 10007; primes.size() < 48; p += 2)
        if (slow_prime(p)) primes.push_back(p);
    int by_stage1 = 0, unseparable = 0, other = 0;
    for (std::size_t i = 0; i < primes.size(); ++i)
        for (std::size_t j = i + 1; j < primes.size(); ++j) {
            const u64 p = primes[i], q = primes[j], n = p * q;
            const montgomery m = mont_setup(n);
            for (u64 sigma = 6; sigma < 14; ++sigma) {
                const curve_start start = suyama_start(m, sigma);
                if (start.g != 1) continue;
                if (ecm_stages<plan, Ops>(m, start.a24, start.x) != n) continue;
                const u64 d = ecm_stages<plan, Ops, true>(m, start.a24, start.x);
                plain_curve cp{}, cq{};
                ASSERT_TRUE(plain_start({false, sigma}, p, cp) &&
                            plain_start({false, sigma}, q, cq));
                steps_window wp, wq;
                const bool in_p = careful_stage1_steps<plan>(point_order(cp, p), wp);
                const bool in_q = careful_stage1_steps<plan>(point_order(cq, q), wq);
                const std::string what = std::to_string(n) + " sigma " + std::to_string(sigma);
                if (in_p && in_q && wp.last < wq.first) {
                    EXPECT_EQ(d, p) << what;
                    ++by_stage1;
                } else if (in_p && in_q && wq.last < wp.first) {
                    EXPECT_EQ(d, q) << what;
                    ++by_stage1;
                } else if (in_p && in_q && wp.first == wp.last && wq.first == wq.last &&
                           wp.last == wq.last) {
                    EXPECT_EQ(d, 1u) << what;
                    ++unseparable;
                } else {
                    EXPECT_TRUE(d == p || d == q || d == 1) << what << " gave " << d;
                    other += d != 1;
                }
            }
        }
    // Each road was taken.
    EXPECT_GT(by_stage1, 0);
    EXPECT_GT(unseparable, 0);
    EXPECT_GT(other, 0);
}

TEST(Ecm, CarefulRunsSeparateWhatFastRunsFindTogether) {
    expect_careful_runs_separate<exact_ops>();
    expect_careful_runs_separate<lazy_ops>();
}

// Every odd composite below the limit that passes the strong test to base
// 2 (found here with the plain arithmetic above) must still be found
// composite, and factorised.
TEST(MillerRabin, RejectsEveryStrongPseudoprimeToBaseTwoBelowTheLimit) {
    std::vector<bool> composite(pseudoprime_limit);
    for (u64 p = 3; p * p < pseudoprime_limit; p += 2)
        if (!composite[p])
            for (u64 q = p * p; q < pseudoprime_limit; q += 2 * p) composite[q] = true;
    int found = 0;
    for (u64 n = 63; n < pseudoprime_limit; n += 2) {
        if (!composite[n]) continue;
        const int s = std::countr_zero(n - 1);
        u64 x = powmod(2, (n - 1) >> s, n);
        bool strong = x == 1 || x == n - 1;
        for (int i = 1; i < s && !strong; ++i) {
            x = mulmod(x, x, n);
            strong = x == n - 1;
        }
        if (!strong) continue;
        ++found;
        EXPECT_FALSE(prime_test(n)) << n;
        EXPECT_FALSE(is_prime(n)) << n;
        const factorization f = factorize(n);
        u64 product = 1;
        for (int i = 0; i < f.count; ++i) product *= f.prime[i];
        EXPECT_TRUE(f.count >= 2 && product == n) << n;
    }
    // PARI/GP counts 104 strong pseudoprimes to base 2 below 2^22 (2047 =
    // 23 * 89 the least), so the scan cannot pass by finding too few.
    if (pseudoprime_limit == u64{1} << 22) {
        EXPECT_EQ(found, 104);
    }
    EXPECT_GT(found, 100);
}

}  // namespace
