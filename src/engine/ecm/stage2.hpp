// Stage 2 of the elliptic-curve method: after stage 1 has left the point
// P = kP0, one more prime q in (B1, B2] at a time, by baby steps and giant
// steps.
//
// For q = i*wheel +- j, qP is the zero mod p exactly when the giant
// i*wheel*P and the baby jP have equal x mod p, that is when
// p | X_G Z_j - X_j Z_G.  With every baby and giant first scaled to one
// common Z (scale_to_common_z: Montgomery's simultaneous inversion
// without its inverse) that is p | X_G - X_j: one product per pair of the
// plan (ecm/plan.hpp) into the accumulators, and one gcd at the end.
//
// The steps, in order: stage2_chain (ecm/stage2_chains.hpp, shared with
// the lanes) computes the points,
// scale_to_common_z scales them, pair_gcd multiplies the pairs together.  A
// careful run (ecm/ecm.hpp) checks the points' Z with first_shared_z before the
// scaling and takes the pairs with first_pair_gcd instead, so that
// factors found together are told apart.  Two curves on the same n can
// run their fast stages 2 side by side (ecm_stage2_lockstep), each step
// written once for one curve or several.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "arithmetic/gcd.hpp"
#include "arithmetic/montgomery.hpp"
#include "ecm/curve_arithmetic.hpp"
#include "ecm/plan.hpp"

namespace fenjie {

// A product of stage 2's pairs made elsewhere than in the loop below, by a
// vector target the driver chose (lanes/ifma.hpp, ifma::pair_product):
// given the points' scaled x, x[k * stride] in the layout of ecm_stage2's
// points, each below 2n, and z below 2n, it returns the form in [0, n) of
// z times every pair's term.  Null where the scalar loop makes it.  The
// curves take it as an argument, so that they never call a target's code
// of their own accord.
using pair_product_fn = std::uint64_t (*)(const ecm_plan& plan, const std::uint64_t* x,
                                          std::size_t stride, std::uint64_t z, const montgomery& m);

namespace ecm_detail {

// The most points stage 2 keeps, babies and giants, and the most pairs a
// plan can have (one for each baby of each giant).
inline constexpr int points_most = babies + most_giants;
inline constexpr int pairs_most = babies * most_giants;

// The steps below run L curves side by side modulo the same n (ecm/ecm.hpp
// runs two in lockstep, ecm_curve_pair): every step is written once, over
// arrays of L, and each operation is done for every curve before the next,
// so that the processor overlaps the curves' chains of products.  L = 1 is
// the single curve.  Point k of curve c is pt[k][c].
template <std::size_t L>
using points_of = std::array<xz_point, L>;
template <std::size_t L>
using values_of = std::array<std::uint64_t, L>;

template <typename Ops, std::size_t L>
[[gnu::always_inline]] inline points_of<L> xdbl_each(const points_of<L>& p, const values_of<L>& a24,
                                                     const montgomery& m) {
    points_of<L> r;
    for (std::size_t c = 0; c < L; ++c) r[c] = xdbl<Ops>(p[c], a24[c], m);
    return r;
}

template <typename Ops, std::size_t L>
[[gnu::always_inline]] inline points_of<L> xadd_each(const points_of<L>& p, const points_of<L>& q,
                                                     const points_of<L>& d, const montgomery& m) {
    points_of<L> r;
    for (std::size_t c = 0; c < L; ++c) r[c] = xadd<Ops>(p[c], q[c], d[c], m);
    return r;
}

// The L curves a24 modulo n as the chains of ecm/stage2_chains.hpp take a
// curve: each step for every curve.
template <typename Ops, std::size_t L>
struct lockstep_curves {
    const values_of<L>& a24;
    const montgomery& m;

    [[gnu::always_inline]] points_of<L> dbl(const points_of<L>& p) const {
        return xdbl_each<Ops, L>(p, a24, m);
    }
    [[gnu::always_inline]] points_of<L> add(const points_of<L>& p, const points_of<L>& q,
                                            const points_of<L>& d) const {
        return xadd_each<Ops, L>(p, q, d, m);
    }
};

// stage2_chain, plain.
#define FENJIE_CHAIN [[gnu::always_inline]] inline
#include "ecm/stage2_chains.hpp"
#undef FENJIE_CHAIN

// Precondition: 1 <= count <= points_most.  Returns 1 when the product of
// every pt[k].z, k < count, is a unit mod n; otherwise the gcd with n of
// the first of the running products Z_0, Z_0 Z_1, ... that is not
// (first_gcd): a point that is the zero modulo one factor only gives it
// here, where the inversion would give the product of all such factors.
template <typename Ops>
[[gnu::always_inline]] inline std::uint64_t first_shared_z(const points_of<1>* pt, int count,
                                                           const montgomery& m) {
    std::uint64_t running[points_most];
    running[0] = pt[0][0].z;
    for (int k = 1; k < count; ++k) running[k] = Ops::mul(running[k - 1], pt[k][0].z, m);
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
// would give the same comparisons.  Each curve has its own Z.
template <typename Ops, std::size_t L>
[[gnu::always_inline]] inline values_of<L> scale_to_common_z(const points_of<L>* pt, int count,
                                                             values_of<L>* x, const montgomery& m) {
    std::uint64_t prefix[points_most][L];
    for (std::size_t c = 0; c < L; ++c) {
        prefix[0][c] = pt[0][c].z;
        prefix[1][c] = pt[1][c].z;
    }
    for (int k = 2; k < count; ++k)
        for (std::size_t c = 0; c < L; ++c)
            prefix[k][c] = Ops::mul(prefix[k - 2][c], pt[k][c].z, m);
    const int last = count - 1;
    std::uint64_t chain[2][L];  // chain h: Z over its product so far
    for (std::size_t c = 0; c < L; ++c) {
        chain[last & 1][c] = prefix[last - 1][c];
        chain[(last - 1) & 1][c] = prefix[last][c];
    }
    for (int k = last; k >= 2; --k)
        for (std::size_t c = 0; c < L; ++c) {
            x[k][c] = Ops::mul(pt[k][c].x, Ops::mul(chain[k & 1][c], prefix[k - 2][c], m), m);
            chain[k & 1][c] = Ops::mul(chain[k & 1][c], pt[k][c].z, m);
        }
    values_of<L> z;
    for (std::size_t c = 0; c < L; ++c) {
        x[1][c] = Ops::mul(pt[1][c].x, chain[1][c], m);
        x[0][c] = Ops::mul(pt[0][c].x, chain[0][c], m);
        z[c] = Ops::mul(prefix[last][c], prefix[last - 1][c], m);
    }
    return z;
}

// The term of the pair `pair` (an entry of a plan's pairs) for curve c:
// X_G - X_j for its giant G and baby j, with x holding the babies' scaled
// x and then the giants' (the layout of ecm_stage2's points).
template <typename Ops, std::size_t L>
[[gnu::always_inline]] inline std::uint64_t pair_term(const values_of<L>* x, std::uint16_t pair,
                                                      std::size_t c, const montgomery& m) {
    const values_of<L>* const gx = x + babies - 1;  // gx[i]: giant i
    return Ops::sub(gx[pair_giant(pair)][c], x[pair_baby(pair)][c], m);
}

// Returns, for each curve, z times the product of every pair's term, a
// value of Ops.  Four chains of products in flight: four accumulators for
// one curve, two each for two.
template <typename Ops, std::size_t L>
[[gnu::always_inline]] inline values_of<L> pair_product(const ecm_plan& plan, const values_of<L>* x,
                                                        const values_of<L>& z,
                                                        const montgomery& m) {
    constexpr int each = L == 1 ? 4 : 2;
    const std::uint16_t* const pairs = plan.pairs;
    std::uint64_t acc[L][each];
    for (std::size_t c = 0; c < L; ++c) {
        acc[c][0] = z[c];
        for (int a = 1; a < each; ++a) acc[c][a] = m.one;
    }
    int k = 0;
    for (; k + each <= plan.pair_count; k += each)
        for (int a = 0; a < each; ++a)
            for (std::size_t c = 0; c < L; ++c)
                acc[c][a] = Ops::mul(acc[c][a], pair_term<Ops, L>(x, pairs[k + a], c, m), m);
    for (; k < plan.pair_count; ++k)
        for (std::size_t c = 0; c < L; ++c)
            acc[c][0] = Ops::mul(acc[c][0], pair_term<Ops, L>(x, pairs[k], c, m), m);
    values_of<L> all;
    for (std::size_t c = 0; c < L; ++c) {
        all[c] = acc[c][0];
        for (int a = 1; a < each; ++a) all[c] = Ops::mul(all[c], acc[c][a], m);
    }
    return all;
}

// Returns, for each curve, gcd(z times the product of every pair's term,
// n), the product made by `pairs` where the driver gave one, else by
// pair_product.
template <typename Ops, std::size_t L>
[[gnu::always_inline]] inline values_of<L> pair_gcd(const ecm_plan& plan, const values_of<L>* x,
                                                    const values_of<L>& z, const montgomery& m,
                                                    pair_product_fn pairs) {
    values_of<L> g;
    if (pairs != nullptr) {
        for (std::size_t c = 0; c < L; ++c) g[c] = gcd(pairs(plan, &x[0][c], L, z[c], m), m.n);
        return g;
    }
    const values_of<L> all = pair_product<Ops, L>(plan, x, z, m);
    for (std::size_t c = 0; c < L; ++c) g[c] = gcd(all[c], m.n);
    return g;
}

// Returns 1 when the product of every pair's term is a unit mod n;
// otherwise the gcd with n of the first running product of the terms that
// is not (first_gcd).
template <typename Ops>
[[gnu::always_inline]] inline std::uint64_t
first_pair_gcd(const ecm_plan& plan, const values_of<1>* x, const montgomery& m) {
    if (plan.pair_count == 0) return 1;
    std::uint64_t running[pairs_most];
    std::uint64_t product = m.one;
    for (int k = 0; k < plan.pair_count; ++k)
        running[k] = product = Ops::mul(product, pair_term<Ops, 1>(x, plan.pairs[k], 0, m), m);
    if (gcd(product, m.n) == 1) return 1;
    return first_gcd(running, plan.pair_count, m.n);
}

// Writes the babies to pt[0..babies) and the giants 1..giants after them
// (the layout of ecm_stage2's points).  The one step of stage 2 that is
// not inlined: a call a curve costs nothing next to its hundreds of
// products, and the fast and the careful stage 2 then share one copy,
// which shortens the engine's build.
template <typename Ops, std::size_t L>
[[gnu::noinline]] void stage2_points(const points_of<L>& p, const values_of<L>& a24,
                                     const montgomery& m, int giants, points_of<L>* pt) {
    stage2_chain(p, lockstep_curves<Ops, L>{a24, m}, giants, pt);
}

}  // namespace ecm_detail

// Preconditions as for ecm_stage2 (below), for each of the L curves a24[c]
// with its point p[c], all modulo the same n.  Runs their fast stages 2
// side by side and returns what ecm_stage2 returns for each.
template <typename Ops, std::size_t L>
std::array<std::uint64_t, L> ecm_stage2_lockstep(const montgomery& m, const ecm_plan& plan,
                                                 const std::array<std::uint64_t, L>& a24,
                                                 const std::array<xz_point, L>& p,
                                                 pair_product_fn pairs = nullptr) {
    using namespace ecm_detail;
    const int points = babies + plan.giants;
    points_of<L> pt[points_most];
    stage2_points<Ops, L>(p, a24, m, plan.giants, pt);
    values_of<L> x[points_most];
    const values_of<L> z = scale_to_common_z<Ops, L>(pt, points, x, m);
    return pair_gcd<Ops, L>(plan, x, z, m, pairs);
}

// Preconditions as for ecm_stages (ecm/ecm.hpp), and p the point stage 1 left
// on the curve a24, with gcd(Z, n) = 1.  Runs stage 2 and returns what
// ecm_stages returns: 1, a divisor 1 < d < n, or (fast runs only) n.  A
// fast run makes its product of pairs by `pairs` where that is not null;
// a careful run takes its pairs one by one, in the scalar loop.
template <typename Ops, bool careful = false>
std::uint64_t ecm_stage2(const montgomery& m, const ecm_plan& plan, std::uint64_t a24, xz_point p,
                         pair_product_fn pairs = nullptr) {
    using namespace ecm_detail;
    if constexpr (!careful) {
        return ecm_stage2_lockstep<Ops, 1>(m, plan, {a24}, {p}, pairs)[0];
    } else {
        const std::uint64_t n = m.n;
        const int points = babies + plan.giants;  // babies, then giants 1..
        points_of<1> pt[points_most];
        stage2_points<Ops, 1>({p}, {a24}, m, plan.giants, pt);
        const std::uint64_t g = first_shared_z<Ops>(pt, points, m);
        if (g != 1) return g == n ? 1 : g;
        values_of<1> x[points_most];
        scale_to_common_z<Ops, 1>(pt, points, x, m);  // its Z is a unit: first_shared_z said so
        const std::uint64_t d = first_pair_gcd<Ops>(plan, x, m);
        return d == n ? 1 : d;
    }
}

}  // namespace fenjie
