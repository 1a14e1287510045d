// Stage 2 of the elliptic-curve method: after stage 1 has left the point
// P = kP0, one more prime q in (B1, B2] at a time, by baby steps and giant
// steps.
//
// For q = i*wheel +- j, qP is the zero mod p exactly when the giant
// i*wheel*P and the baby jP have equal x mod p, that is when
// p | X_G Z_j - X_j Z_G.  With every baby and giant first scaled to Z = 1
// (one inverse for all, by Montgomery's simultaneous inversion) that is
// p | X_G - X_j: one product per pair of the plan (ecm_plan.hpp) into the
// accumulators, and one gcd at the end.
//
// The steps, in order: baby_steps and giant_steps compute the points,
// scale_to_common_z scales them, pair_gcd multiplies the pairs together.  A
// careful run (ecm.hpp) checks the points' Z with first_shared_z before the
// inversion and takes the pairs with first_pair_gcd instead, so that
// factors found together are told apart.
#pragma once

#include <cstdint>

#include "curve_arithmetic.hpp"
#include "ecm_plan.hpp"
#include "gcd.hpp"
#include "montgomery.hpp"

namespace fenjie {
namespace ecm_detail {

// The most points stage 2 keeps, babies and giants, and the most pairs a
// plan can have (one for each baby of each giant).
inline constexpr int points_most = babies + most_giants;
inline constexpr int pairs_most = babies * most_giants;

// Writes the babies jP, for every baby residue j (baby.j[k] at pt[k]), and
// returns the first giant, wheel * P.
//
// All the babies are prime to 6, so they are among the multiples jP with
// j = 1, 5, 7, 11, 13, ... below wheel/2 (35 of them; the c-th is
// j = 3c + 1 rounded to odd, and c = j/3).  Each is the one two places
// back plus 6P, with the one four places back as difference: two chains
// that do not wait for each other, which the processor overlaps.
template <typename Ops>
[[gnu::always_inline]] inline xz_point baby_steps(xz_point p, std::uint64_t a24,
                                                  const montgomery& m, xz_point* pt) {
    constexpr int multiples = wheel / 2 / 3;  // 35
    const xz_point p2 = xdbl<Ops>(p, a24, m);
    const xz_point p3 = xadd<Ops>(p2, p, p, m);
    const xz_point p6 = xdbl<Ops>(p3, a24, m);
    xz_point mult[multiples];
    mult[0] = p;
    mult[1] = xadd<Ops>(p3, p2, p, m);             // 5P
    mult[2] = xadd<Ops>(mult[0], p6, mult[1], m);  // 7P = P + 6P, difference -5P
    mult[3] = xadd<Ops>(mult[1], p6, mult[0], m);  // 11P = 5P + 6P, difference -P
    for (int c = 4; c < multiples; ++c) mult[c] = xadd<Ops>(mult[c - 2], p6, mult[c - 4], m);
    for (int k = 0; k < babies; ++k) pt[k] = mult[baby.j[k] / 3];
    // wheel * P = 2 (105 P), and 105P = 103P + 2P with difference 101P.
    return xdbl<Ops>(xadd<Ops>(mult[multiples - 1], p2, mult[multiples - 2], m), a24, m);
}

// Precondition: count >= 1.  Writes the giants i*G, G = g1, for
// i = 1..count into giant[1..count]: each the one two places back plus 2G,
// the one four back the difference, in two chains again.
template <typename Ops>
[[gnu::always_inline]] inline void giant_steps(xz_point g1, std::uint64_t a24, const montgomery& m,
                                               int count, xz_point* giant) {
    giant[1] = g1;
    const xz_point g2 = xdbl<Ops>(g1, a24, m);
    if (count >= 2) giant[2] = g2;
    if (count >= 3) giant[3] = xadd<Ops>(g2, g1, g1, m);
    if (count >= 4) giant[4] = xdbl<Ops>(g2, a24, m);
    for (int i = 5; i <= count; ++i) giant[i] = xadd<Ops>(giant[i - 2], g2, giant[i - 4], m);
}

// Precondition: 1 <= count <= points_most.  Returns 1 when the product of
// every pt[k].z, k < count, is a unit mod n; otherwise the gcd with n of the first of the running
// products Z_0, Z_0 Z_1, ... that is not (first_gcd): a point that is the
// zero modulo one factor only gives it here, where the inversion would
// give the product of all such factors.
template <typename Ops>
[[gnu::always_inline]] inline std::uint64_t first_shared_z(const xz_point* pt, int count,
                                                           const montgomery& m) {
    std::uint64_t running[points_most];
    running[0] = pt[0].z;
    for (int k = 1; k < count; ++k) running[k] = Ops::mul(running[k - 1], pt[k].z, m);
    if (gcd(running[count - 1], m.n) == 1) return 1;
    return first_gcd(running, count, m.n);
}

// Precondition: 2 <= count <= points_most.  Scales every point to one
// common Z, the product of all their Z: x[k] = Z X_k / Z_k for k < count,
// and returns that Z.  Comparing such values is comparing the points: a
// pair's X_G - X_j comes out Z times too, so a product of the terms,
// times Z, shares a factor with n exactly when the product of the
// unscaled terms or some point's Z does (a point that is already the zero
// mod p), which is what an inversion to Z = 1 would have found.
//
// Montgomery's simultaneous inversion without its inverse, in two
// interleaved chains so that the processor overlaps them: prefix[k] = the
// product of Z_k, Z_(k-2), ... down to Z_0 or Z_1.  Each chain's inverse
// times Z is the other chain's product; walking back from there,
// Z / Z_k = (Z / prefix[k]) prefix[k-2].  Three products a point, and no
// inverse, where an inverse (about as dear as 60 products at 63 bits)
// would give the same comparisons.
template <typename Ops>
[[gnu::always_inline]] inline std::uint64_t
scale_to_common_z(const xz_point* pt, int count, std::uint64_t* x, const montgomery& m) {
    std::uint64_t prefix[points_most];
    prefix[0] = pt[0].z;
    prefix[1] = pt[1].z;
    for (int k = 2; k < count; ++k) prefix[k] = Ops::mul(prefix[k - 2], pt[k].z, m);
    const int last = count - 1;
    std::uint64_t chain[2];  // chain c: Z over its product so far
    chain[last & 1] = prefix[last - 1];
    chain[(last - 1) & 1] = prefix[last];
    for (int k = last; k >= 2; --k) {
        x[k] = Ops::mul(pt[k].x, Ops::mul(chain[k & 1], prefix[k - 2], m), m);
        chain[k & 1] = Ops::mul(chain[k & 1], pt[k].z, m);
    }
    x[1] = Ops::mul(pt[1].x, chain[1], m);
    x[0] = Ops::mul(pt[0].x, chain[0], m);
    return Ops::mul(prefix[last], prefix[last - 1], m);
}

// The term of the pair `pair` (an entry of a plan's pairs): X_G - X_j for
// its giant G and baby j, with x holding the babies' scaled x and then the
// giants' (the layout of ecm_stage2's points).
template <typename Ops>
[[gnu::always_inline]] inline std::uint64_t pair_term(const std::uint64_t* x, std::uint16_t pair,
                                                      const montgomery& m) {
    const std::uint64_t* const gx = x + babies - 1;  // gx[i]: giant i
    return Ops::sub(gx[pair >> 5], x[pair & 31], m);
}

// Returns gcd(z times the product of every pair's term, n).  Four
// accumulators keep four chains of products in flight.
template <typename Ops>
[[gnu::always_inline]] inline std::uint64_t pair_gcd(const ecm_plan& plan, const std::uint64_t* x,
                                                     std::uint64_t z, const montgomery& m) {
    const std::uint16_t* const pairs = plan.pairs;
    std::uint64_t acc0 = z, acc1 = m.one, acc2 = m.one, acc3 = m.one;
    int k = 0;
    for (; k + 4 <= plan.pair_count; k += 4) {
        acc0 = Ops::mul(acc0, pair_term<Ops>(x, pairs[k], m), m);
        acc1 = Ops::mul(acc1, pair_term<Ops>(x, pairs[k + 1], m), m);
        acc2 = Ops::mul(acc2, pair_term<Ops>(x, pairs[k + 2], m), m);
        acc3 = Ops::mul(acc3, pair_term<Ops>(x, pairs[k + 3], m), m);
    }
    for (; k < plan.pair_count; ++k) acc0 = Ops::mul(acc0, pair_term<Ops>(x, pairs[k], m), m);
    const std::uint64_t all = Ops::mul(Ops::mul(acc0, acc1, m), Ops::mul(acc2, acc3, m), m);
    return gcd(all, m.n);
}

// Returns 1 when the product of every pair's term is a unit mod n;
// otherwise the gcd with n of the first running product of the terms that
// is not (first_gcd).
template <typename Ops>
[[gnu::always_inline]] inline std::uint64_t
first_pair_gcd(const ecm_plan& plan, const std::uint64_t* x, const montgomery& m) {
    if (plan.pair_count == 0) return 1;
    std::uint64_t running[pairs_most];
    std::uint64_t product = m.one;
    for (int k = 0; k < plan.pair_count; ++k)
        running[k] = product = Ops::mul(product, pair_term<Ops>(x, plan.pairs[k], m), m);
    if (gcd(product, m.n) == 1) return 1;
    return first_gcd(running, plan.pair_count, m.n);
}

// Writes the babies to pt[0..babies) and the giants 1..giants after them
// (the layout of ecm_stage2's points).  The one step of stage 2 that is
// not inlined: a call a curve costs nothing next to its hundreds of
// products, and the fast and the careful stage 2 then share one copy,
// which shortens the engine's build.
template <typename Ops>
[[gnu::noinline]] void stage2_points(xz_point p, std::uint64_t a24, const montgomery& m, int giants,
                                     xz_point* pt) {
    const xz_point giant1 = baby_steps<Ops>(p, a24, m, pt);
    giant_steps<Ops>(giant1, a24, m, giants, pt + babies - 1);
}

}  // namespace ecm_detail

// Preconditions as for ecm_stages (ecm.hpp), and p the point stage 1 left
// on the curve a24, with gcd(Z, n) = 1.  Runs stage 2 and returns what
// ecm_stages returns: 1, a divisor 1 < d < n, or (fast runs only) n.
template <typename Ops, bool careful = false>
std::uint64_t ecm_stage2(const montgomery& m, const ecm_plan& plan, std::uint64_t a24, xz_point p) {
    using namespace ecm_detail;
    const std::uint64_t n = m.n;
    const int points = babies + plan.giants;  // babies, then giants 1..
    xz_point pt[points_most];
    stage2_points<Ops>(p, a24, m, plan.giants, pt);

    if constexpr (careful) {
        const std::uint64_t g = first_shared_z<Ops>(pt, points, m);
        if (g != 1) return g == n ? 1 : g;
    }
    std::uint64_t x[points_most];
    const std::uint64_t z = scale_to_common_z<Ops>(pt, points, x, m);
    if constexpr (careful) {  // z is a unit: first_shared_z said so
        const std::uint64_t d = first_pair_gcd<Ops>(plan, x, m);
        return d == n ? 1 : d;
    } else {
        return pair_gcd<Ops>(plan, x, z, m);
    }
}

}  // namespace fenjie
