// The curves of the 63-bit lanes (lanes/ifma/ecm63.hpp): the steps of
// ecm/curve_arithmetic.hpp on each lane's curve, and both stages
// (lanes/ifma/stages.hpp), included by lanes/ifma/ecm63.cpp, which compiles
// them for eight lanes and runs the numbers, and by
// lanes/ifma/ecm63_16.cpp, which compiles them for sixteen, so that a build
// compiles the two side by side.
#pragma once

#include "lanes/ifma/ecm63.hpp"

#include "lanes/ifma/arithmetic63.hpp"
#include "lanes/ifma/stages.hpp"

#if defined(FENJIE_IFMA_LANES)

#include "arithmetic/gcd.hpp"

namespace fenjie::detail63 {

template <typename L>
using point63 = lane_stages::point<L>;

#define FENJIE_WIDE [[FENJIE_IFMA_INLINE]] inline

// Whether every lane of c is modulo the same number (a number alone).
inline bool one_modulus(const curves63& c, int width) {
    for (int i = 1; i < width; ++i)
        if (c.n[i] != c.n[0]) return false;
    return true;
}

// For the first `width` lanes, found[i] = gcd(v[i], n[i]).  Lanes modulo
// one number take one gcd of the product of their values, which is 1 when
// each is, as it nearly always is; only otherwise one gcd a lane.
inline void lane_gcds(const std::uint64_t* v, const curves63& c, int width, std::uint64_t* found) {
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
// lanes/ifma/stages.hpp: the steps of ecm/curve_arithmetic.hpp.
template <typename L, typename Ops>
struct unit_curve {
    using vec = typename L::vec;
    vec a24, x;
    const lanes::modulus63<L>& m;

    // xdbl: 2P.  Three products and two squarings.
    FENJIE_WIDE point63<L> dbl(point63<L> p) const {
        const vec s = Ops::add(p.x, p.z, m), t = Ops::sub(p.x, p.z, m);
        const vec s2 = Ops::sqr(s, m), t2 = Ops::sqr(t, m);
        const vec e = Ops::sub(s2, t2, m);
        return {Ops::mul(s2, t2, m), Ops::mul(e, Ops::add(t2, Ops::mul(a24, e, m), m), m)};
    }
    // xadd: P + Q given D = P - Q.  Four products and two squarings.
    FENJIE_WIDE point63<L> add(point63<L> p, point63<L> q, point63<L> d) const {
        const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
        const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
        const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
        return {Ops::mul(d.z, Ops::sqr(sum, m), m), Ops::mul(d.x, Ops::sqr(difference, m), m)};
    }
    // xadd_unit, with D the start (x : 1): one product fewer.
    FENJIE_WIDE point63<L> step(point63<L> p, point63<L> q) const {
        const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
        const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
        const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
        return {Ops::sqr(sum, m), Ops::mul(x, Ops::sqr(difference, m), m)};
    }
};

// Both stages on the curves of c, as ecm_stages<exact_ops> runs them; sets
// found[i] to the gcd with n[i] of everything lane i's curve tested.
template <typename L>
[[FENJIE_IFMA]] void run63(const ecm_plan& plan, const curves63& c, std::uint64_t* found) {
    using Ops = lanes::exact63<L>;
    const lanes::modulus63<L> m = lanes::load_modulus63<L>(c.n, c.ninv);
    std::uint64_t ones[L::width];
    for (int i = 0; i < L::width; ++i) ones[i] = c.m[i]->one;
    const unit_curve<L, Ops> curve{L::load(c.a24), L::load(c.x), m};
    const point63<L> p = lane_stages::stage1<L>(plan, {curve.x, L::load(ones)}, curve);
    point63<L> pt[ecm_detail::points_most];
    lane_stages::stage2_points<L>(plan, p, curve, pt);
    std::uint64_t all[L::width];
    L::store(all, lane_stages::pairs_product<L, Ops>(plan, pt, m));
    lane_gcds(all, c, L::width, found);
}

#undef FENJIE_WIDE

extern template void run63<lanes::x8>(const ecm_plan&, const curves63&, std::uint64_t*);
extern template void run63<lanes::x16>(const ecm_plan&, const curves63&, std::uint64_t*);

}  // namespace fenjie::detail63

#endif
