// The curves of the wide lanes (ecm_wide_lanes.hpp): the steps of
// curve_arithmetic.hpp on each lane's curve, and both stages
// (lane_stages.hpp), included by ecm_wide_lanes.cpp, which compiles them
// for eight lanes and runs the numbers, and by ecm_wide_lanes_16.cpp,
// which compiles them for sixteen, so that a build compiles the two side
// by side.
#pragma once

#include "ecm_wide_lanes.hpp"

#include "ifma_wide.hpp"
#include "lane_stages.hpp"

#if defined(FENJIE_IFMA_LANES)

#include "gcd.hpp"

namespace fenjie::wide_detail {

template <typename L>
using wide_point = lane_stages::point<L>;

#define FENJIE_WIDE [[FENJIE_IFMA, gnu::always_inline]] inline

// Whether every lane of c is modulo the same number (a number alone).
inline bool one_modulus(const wide_curves& c, int width) {
    for (int i = 1; i < width; ++i)
        if (c.n[i] != c.n[0]) return false;
    return true;
}

// For the first `width` lanes, found[i] = gcd(v[i], n[i]).  Lanes modulo
// one number take one gcd of the product of their values, which is 1 when
// each is, as it nearly always is; only otherwise one gcd a lane.
inline void lane_gcds(const std::uint64_t* v, const wide_curves& c, int width,
                      std::uint64_t* found) {
    if (one_modulus(c, width)) {
        const montgomery& m = *c.m[0];
        std::uint64_t product = m.one;
        for (int i = 0; i < width; ++i) product = mont_mul(product, v[i], m);
        if (gcd(product, m.n) == 1) {
            for (int i = 0; i < width; ++i) found[i] = 1;
            return;
        }
    }
    for (int i = 0; i < width; ++i) found[i] = gcd(v[i], c.n[i]);
}

// A lane's curve a24 with the start (x : 1), for the stages of
// lane_stages.hpp: the steps of curve_arithmetic.hpp.
template <typename L, typename Ops>
struct unit_curve {
    using vec = typename L::vec;
    vec a24, x;
    const lanes::wide_modulus<L>& m;

    // xdbl: 2P.  Three products and two squarings.
    FENJIE_WIDE wide_point<L> dbl(wide_point<L> p) const {
        const vec s = Ops::add(p.x, p.z, m), t = Ops::sub(p.x, p.z, m);
        const vec s2 = Ops::sqr(s, m), t2 = Ops::sqr(t, m);
        const vec e = Ops::sub(s2, t2, m);
        return {Ops::mul(s2, t2, m), Ops::mul(e, Ops::add(t2, Ops::mul(a24, e, m), m), m)};
    }
    // xadd: P + Q given D = P - Q.  Four products and two squarings.
    FENJIE_WIDE wide_point<L> add(wide_point<L> p, wide_point<L> q, wide_point<L> d) const {
        const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
        const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
        const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
        return {Ops::mul(d.z, Ops::sqr(sum, m), m), Ops::mul(d.x, Ops::sqr(difference, m), m)};
    }
    // xadd_unit, with D the start (x : 1): one product fewer.
    FENJIE_WIDE wide_point<L> step(wide_point<L> p, wide_point<L> q) const {
        const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
        const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
        const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
        return {Ops::sqr(sum, m), Ops::mul(x, Ops::sqr(difference, m), m)};
    }
};

// Both stages on the curves of c, as ecm_stages<exact_ops> runs them; sets
// found[i] to the gcd with n[i] of everything lane i's curve tested.
template <typename L>
[[FENJIE_IFMA]] void run_wide(const ecm_plan& plan, const wide_curves& c, std::uint64_t* found) {
    using Ops = lanes::wide_exact<L>;
    const lanes::wide_modulus<L> m = lanes::load_wide_modulus<L>(c.n, c.ninv);
    std::uint64_t ones[L::width];
    for (int i = 0; i < L::width; ++i) ones[i] = c.m[i]->one;
    const unit_curve<L, Ops> curve{L::load(c.a24), L::load(c.x), m};
    const wide_point<L> p = lane_stages::stage1<L>(plan, {curve.x, L::load(ones)}, curve);
    wide_point<L> pt[ecm_detail::points_most];
    lane_stages::stage2_points<L>(plan, p, curve, pt);
    std::uint64_t all[L::width];
    L::store(all, lane_stages::pairs_product<L, Ops>(plan, pt, m));
    lane_gcds(all, c, L::width, found);
}

#undef FENJIE_WIDE

extern template void run_wide<lanes::x8>(const ecm_plan&, const wide_curves&, std::uint64_t*);
extern template void run_wide<lanes::x16>(const ecm_plan&, const wide_curves&, std::uint64_t*);

}  // namespace fenjie::wide_detail

#endif
