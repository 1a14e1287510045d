// The elliptic-curve method in the AVX-512 IFMA lanes: the definitions of
// ecm_lanes.hpp (which says what differs from the scalar curves, and
// why), included by ecm_lanes.cpp, which compiles the runs of the widths
// the engine uses, and by the two files that compile their curves.
#pragma once

#include "ecm_lanes.hpp"

#include <optional>

#include "ecm_compiled.hpp"
#include "ifma_lanes.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {
namespace lane_detail {

template <typename L>
struct lane_point {
    typename L::vec x, z;
};

// a24 = an / ad on each lane's curve.
template <typename L>
struct lane_curve {
    typename L::vec an, ad;
};

// 2P, scaled by ad: with s = X + Z, t = X - Z, e = s^2 - t^2 = 4XZ and
// u = ad t^2,
//   X(2P) = s^2 u,  Z(2P) = e (u + an e),
// which is ad times the doubling of curve_arithmetic.hpp.  Six products.
template <typename L, typename Ops>
[[FENJIE_IFMA, gnu::always_inline]] inline lane_point<L>
dbl(lane_point<L> p, const lane_curve<L>& c, const lanes::modulus<L>& m) {
    using vec = typename L::vec;
    const vec s = Ops::add(p.x, p.z, m), t = Ops::sub(p.x, p.z, m);
    const vec s2 = Ops::mul(s, s, m), t2 = Ops::mul(t, t, m);
    const vec e = Ops::sub(s2, t2, m);
    const vec u = Ops::mul(c.ad, t2, m);
    return {Ops::mul(s2, u, m), Ops::mul(e, Ops::add(u, Ops::mul(c.an, e, m), m), m)};
}

// P + Q given D = P - Q, as xadd in curve_arithmetic.hpp.  Six products.
template <typename L, typename Ops>
[[FENJIE_IFMA, gnu::always_inline]] inline lane_point<L>
dadd(lane_point<L> p, lane_point<L> q, lane_point<L> d, const lanes::modulus<L>& m) {
    using vec = typename L::vec;
    const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
    const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
    const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
    return {Ops::mul(d.z, Ops::mul(sum, sum, m), m),
            Ops::mul(d.x, Ops::mul(difference, difference, m), m)};
}

template <typename L>
[[FENJIE_IFMA, gnu::always_inline]] inline void cswap(lane_point<L>& a, lane_point<L>& b,
                                                      typename L::mask swap) {
    const lane_point<L> a0 = a;
    a = {L::select(swap, a.x, b.x), L::select(swap, a.z, b.z)};
    b = {L::select(swap, b.x, a0.x), L::select(swap, b.z, a0.z)};
}

// Stage 1: p0 times the plan's k by Montgomery's ladder, as ladder() in
// curve_arithmetic.hpp (the same bits, the same swaps, every lane alike),
// then doubled `twos` times.
template <typename L, typename Ops>
[[FENJIE_IFMA, gnu::always_inline]] inline lane_point<L>
stage1(const ecm_plan& plan, lane_point<L> p0, const lane_curve<L>& c, const lanes::modulus<L>& m) {
    lane_point<L> r0 = p0, r1 = dbl<L, Ops>(p0, c, m);
    typename L::mask swapped = 0;  // all lanes' bits set while the pair is held swapped
    int left = plan.bits - 1;
    for (int w = (left - 1) >> 6; left > 0; --w) {
        const int count = left - 64 * w;
        std::uint64_t word = count == 64 ? plan.k[w] : plan.k[w] << (64 - count);
        left -= count;
        for (int i = 0; i < count; ++i) {
            // All lanes' bits for a set bit of k.
            const auto bit = static_cast<typename L::mask>(L::all & (0 - (word >> 63)));
            word <<= 1;
            cswap<L>(r0, r1, static_cast<typename L::mask>(bit ^ swapped));
            swapped = bit;
            r1 = dadd<L, Ops>(r0, r1, p0, m);
            r0 = dbl<L, Ops>(r0, c, m);
        }
    }
    cswap<L>(r0, r1, swapped);
    for (int i = 0; i < plan.twos; ++i) r0 = dbl<L, Ops>(r0, c, m);
    return r0;
}

// Stage 2 from the point p that stage 1 left, as ecm_stage2.hpp: the same
// babies and giants by the same chains, then the product of every point's
// Z and of every pair's term, the points scaled to a common Z.
template <typename L, typename Ops>
[[FENJIE_IFMA, gnu::always_inline]] inline typename L::vec
stage2(const ecm_plan& plan, lane_point<L> p, const lane_curve<L>& c, const lanes::modulus<L>& m) {
    using vec = typename L::vec;
    using ecm_detail::babies;
    constexpr int multiples = ecm_detail::wheel / 2 / 3;  // 35
    const int points = babies + plan.giants;              // babies, then giants 1..
    lane_point<L> pt[ecm_detail::points_most];
    lane_point<L> mult[multiples];
    const lane_point<L> p2 = dbl<L, Ops>(p, c, m);
    const lane_point<L> p3 = dadd<L, Ops>(p2, p, p, m);
    const lane_point<L> p6 = dbl<L, Ops>(p3, c, m);
    mult[0] = p;
    mult[1] = dadd<L, Ops>(p3, p2, p, m);
    mult[2] = dadd<L, Ops>(mult[0], p6, mult[1], m);
    mult[3] = dadd<L, Ops>(mult[1], p6, mult[0], m);
    for (int k = 4; k < multiples; ++k) mult[k] = dadd<L, Ops>(mult[k - 2], p6, mult[k - 4], m);
    for (int k = 0; k < babies; ++k) pt[k] = mult[ecm_detail::baby.j[k] / 3];

    lane_point<L>* const giant = pt + babies - 1;  // giant[i]: i times wheel P
    giant[1] = dbl<L, Ops>(dadd<L, Ops>(mult[multiples - 1], p2, mult[multiples - 2], m), c, m);
    const lane_point<L> g2 = dbl<L, Ops>(giant[1], c, m);
    if (plan.giants >= 2) giant[2] = g2;
    if (plan.giants >= 3) giant[3] = dadd<L, Ops>(g2, giant[1], giant[1], m);
    if (plan.giants >= 4) giant[4] = dbl<L, Ops>(g2, c, m);
    for (int i = 5; i <= plan.giants; ++i)
        giant[i] = dadd<L, Ops>(giant[i - 2], g2, giant[i - 4], m);

    // Every point scaled to one common Z, the product of all the points'
    // Z, with no inverse (as in ecm_wide_lanes.cpp): Montgomery's
    // simultaneous inversion in two chains, started from 1 instead of
    // 1 / Z, gives each point X_k / Z_k times Z.  So each pair's term is
    // X_G / Z_G - X_j / Z_j times Z, one product a pair, and the product
    // of the terms and of Z shares a factor with n exactly when the
    // unscaled comparison does.
    vec prefix[ecm_detail::points_most];
    prefix[0] = pt[0].z;
    prefix[1] = pt[1].z;
    for (int k = 2; k < points; ++k) prefix[k] = Ops::mul(prefix[k - 2], pt[k].z, m);
    const int last = points - 1;
    vec chain[2];  // each chain's inverse, times Z
    chain[last & 1] = prefix[last - 1];
    chain[(last - 1) & 1] = prefix[last];
    vec x[ecm_detail::points_most];
    for (int k = last; k >= 2; --k) {
        x[k] = Ops::mul(pt[k].x, Ops::mul(chain[k & 1], prefix[k - 2], m), m);
        chain[k & 1] = Ops::mul(chain[k & 1], pt[k].z, m);
    }
    x[1] = Ops::mul(pt[1].x, chain[1], m);
    x[0] = Ops::mul(pt[0].x, chain[0], m);

    // Four products in flight, each starting from Z.
    const vec* const gx = x + babies - 1;  // gx[i]: giant i
    const vec z_all = Ops::mul(prefix[last], prefix[last - 1], m);
    vec acc[4] = {z_all, z_all, z_all, z_all};
    const std::uint16_t* const pairs = plan.pairs;
    for (int k = 0; k < plan.pair_count; ++k)
        acc[k & 3] = Ops::mul(acc[k & 3], Ops::sub(gx[pairs[k] >> 5], x[pairs[k] & 31], m), m);
    return Ops::mul(Ops::mul(acc[0], acc[1], m), Ops::mul(acc[2], acc[3], m), m);
}

// Both stages in the lanes L and the arithmetic Ops, on the first L::width
// curves of c; stage1_z and stage2_product as for ecm_lanes, and shared[i]
// the gcd of their product with n[i].
template <typename L, typename Ops>
[[FENJIE_IFMA]] void run_lanes_in(const ecm_plan& plan, const lane_curves& c,
                                  std::uint64_t* stage1_z, std::uint64_t* stage2_product,
                                  std::uint64_t* shared) {
    using vec = typename L::vec;
    const lanes::modulus<L> m = lanes::load_modulus<L>(c.n, c.ninv);
    const vec n = m.n;
    const lane_curve<L> curve{L::load(c.an), L::load(c.ad)};
    const lane_point<L> p0{L::load(c.xn), L::load(c.xd)};
    const lane_point<L> p = stage1<L, Ops>(plan, p0, curve, m);
    const vec product = stage2<L, Ops>(plan, p, curve, m);
    L::store(stage1_z, p.z);
    L::store(stage2_product, product);
    L::store(shared, lanes::gcd<L>(n, Ops::mul(p.z, product, m)));
}

// The curves in each arithmetic and each width the engine uses, compiled
// once, one arithmetic to a file (ecm_lanes_half_lazy.cpp,
// ecm_lanes_exact.cpp), so that a build compiles them in parallel.
#define FENJIE_RUN_LANES_IN(L, Ops)                                                                \
    void run_lanes_in<L, Ops>(const ecm_plan&, const lane_curves&, std::uint64_t*, std::uint64_t*, \
                              std::uint64_t*)
extern template FENJIE_RUN_LANES_IN(lanes::x16, lanes::half_lazy<lanes::x16>);
extern template FENJIE_RUN_LANES_IN(lanes::x8, lanes::half_lazy<lanes::x8>);
extern template FENJIE_RUN_LANES_IN(lanes::x16, lanes::exact<lanes::x16>);
extern template FENJIE_RUN_LANES_IN(lanes::x8, lanes::exact<lanes::x8>);

// The same, in the laziest arithmetic every lane's modulus allows: half
// lazy serves moduli of up to 50 bits.
template <typename L>
void run_lanes(const ecm_plan& plan, const lane_curves& c, std::uint64_t* stage1_z,
               std::uint64_t* stage2_product, std::uint64_t* shared) {
    static_assert(std::uint64_t{1} << 50 == lanes::half_lazy_limit);
    std::uint64_t largest = 0;
    for (int i = 0; i < L::width; ++i) largest = c.n[i] > largest ? c.n[i] : largest;
    if (largest < lanes::half_lazy_limit)
        run_lanes_in<L, lanes::half_lazy<L>>(plan, c, stage1_z, stage2_product, shared);
    else
        run_lanes_in<L, lanes::exact<L>>(plan, c, stage1_z, stage2_product, shared);
}

}  // namespace lane_detail

namespace lane_detail {
// The lanes of each width.
template <int Width>
struct lanes_of;
template <>
struct lanes_of<4> {
    using type = lanes::x4;
};
template <>
struct lanes_of<8> {
    using type = lanes::x8;
};
template <>
struct lanes_of<16> {
    using type = lanes::x16;
};
}  // namespace lane_detail

template <int Width>
void ecm_lanes(const ecm_plan& plan, const lane_curves& c, std::uint64_t* stage1_z,
               std::uint64_t* stage2_product, std::uint64_t* shared) {
    using L = typename lane_detail::lanes_of<Width>::type;
    lane_detail::run_lanes<L>(plan, c, stage1_z, stage2_product, shared);
}

// How many of a number's first curves come from the table of curves with
// torsion Z/2 x Z/8, before the family's: they cost no walk on the
// auxiliary curve (ecm_curves.hpp), which beside a curve in the lanes, a
// sixteenth of a round in a batch, costs much more than beside a scalar
// one.  Four beat two on balanced products of 36 to 48 bits, and six gained
// little more (bench/lanes); four keep what an adversary can make of the
// table small.
constexpr int lane_table_curves = 4;

template <int Width>
void ecm_split_lanes(const ecm_plan& plan, const std::uint64_t* n, std::uint64_t* d, int count,
                     int curves) {
    constexpr int width = Width;
    montgomery m[max_lane_group];
    std::optional<curve_sequence> sequence[max_lane_group];
    int tried[max_lane_group];
    int whole[max_lane_group];  // curves that found every factor at once
    bool done[max_lane_group];
    for (int i = 0; i < count; ++i) {
        m[i] = mont_setup(n[i]);
        sequence[i].emplace(m[i], curve_seed(n[i]), lane_table_curves);
        tried[i] = 0;
        whole[i] = 0;
        done[i] = false;
    }
    int left = count;
    int first = 0;  // every number before it is done
    lane_curves c;
    curve_fractions f[lanes::most];
    int owner[lanes::most];
    while (left > 0) {
        // The first `width` numbers still unsplit, or all of them, in turn.
        int active[lanes::most] = {};
        int a = 0;
        while (done[first]) ++first;
        for (int i = first; i < count && a < width; ++i)
            if (!done[i]) active[a++] = i;
        for (int lane = 0; lane < width; ++lane) {
            const int i = active[lane % a];
            owner[lane] = i;
            f[lane] = sequence[i]->next_fractions();
            set_lane(c, lane, m[i], f[lane]);
        }
        std::uint64_t stage1_z[lanes::most], stage2_product[lanes::most], shared[lanes::most];
        ecm_lanes<Width>(plan, c, stage1_z, stage2_product, shared);
        for (int lane = 0; lane < width; ++lane) {
            const int i = owner[lane];
            if (done[i]) continue;  // split by an earlier lane of this round
            ++tried[i];
            // One gcd when the curve found nothing, the usual case.  When
            // it found every factor, stage 1 alone may have found only
            // some, as the scalar curves see it.
            std::uint64_t g = shared[lane];
            if (g == n[i]) {
                g = gcd(stage1_z[lane], n[i]);
                if (g == 1) g = gcd(stage2_product[lane], n[i]);
            }
            if (g == n[i] && ++whole[i] >= careful_after) {
                // Every factor at once, again: the scalar careful run
                // separates them.
                const curve_start s = start_from_fractions(f[lane], m[i]);
                g = s.g != 1 ? s.g : ecm_stages<lazy_ops, true>(m[i], plan, s.a24, s.x);
            }
            if (g != 1 && g != n[i]) {
                d[i] = g;
                done[i] = true;
                --left;
            }
        }
        for (int k = 0; k < a; ++k) {
            const int i = active[k];
            if (done[i] || tried[i] < curves) continue;
            d[i] = pollard_brent<lazy_ops>(n[i]);
            done[i] = true;
            --left;
        }
    }
}

}  // namespace fenjie

#endif
