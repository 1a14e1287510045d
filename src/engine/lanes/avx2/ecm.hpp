// The elliptic-curve method in the AVX2 lanes: up to sixteen curves at
// once, each lane modulo a number of its own below 2^52, in doubles
// (lanes/avx2/arithmetic.hpp).
//
// A lane runs the same two stages as ecm/ecm.hpp, with the same plans
// (ecm/plan.hpp) and the same curves (ecm/curves.hpp), in the form the IFMA
// lanes below 2^52 take, which needs no inverse (lanes/ifma/ecm52.hpp says
// why): the curve and its start stay fractions, and stage 2 scales its
// points to one common Z, which goes into the product too.  So a lane
// finds what the scalar curve finds: the product of everything a curve
// tests shares a factor p with n exactly when the scalar run's gcds do.
// The gcds themselves are scalar, one a curve, a small part of its cost.
#pragma once

#include <bit>
#include <cstdint>

#include "arithmetic/montgomery.hpp"
#include "ecm/curves.hpp"
#include "ecm/plan.hpp"
#include "lanes/avx2/stages.hpp"

#if defined(FENJIE_AVX2_LANES)

namespace fenjie::avx2 {

// Up to sixteen curves, lane i modulo n[i] (odd, below 2^52), with its
// fractions as plain residues in [0, n[i]), and n[i] and fl(1 / n[i]) as
// doubles, as the lanes load them.
struct lane_curves {
    std::uint64_t n[lanes::most];
    double nd[lanes::most], u[lanes::most];
    double an[lanes::most], ad[lanes::most], xn[lanes::most], xd[lanes::most];
};

// Sets lane `lane` of c to the curve f modulo m.n (odd, below 2^52), whose
// fractions are forms of the scalar arithmetic (R = 2^64).
inline void set_lane(lane_curves& c, int lane, const montgomery& m, const curve_fractions& f) {
    auto plain = [&](std::uint64_t form) { return static_cast<double>(from_mont(form, m)); };
    c.n[lane] = m.n;
    c.nd[lane] = static_cast<double>(m.n);
    c.u[lane] = 1.0 / static_cast<double>(m.n);  // correctly rounded, as the bounds need
    c.an[lane] = plain(f.an);
    c.ad[lane] = plain(f.ad);
    c.xn[lane] = plain(f.xn);
    c.xd[lane] = plain(f.xd);
}

// What a lane's curve left: stage 1's Z, the product of what stage 2
// tested (Z among it), and the product of both, each a residue in [0, n].
struct lane_results {
    std::uint64_t stage1_z[lanes::most], stage2_product[lanes::most], both[lanes::most];
};

// Precondition: the processor has the lanes (processor_has()); each of the
// first L::width lanes' moduli below 2^Ops::modulus_bits.  Both stages of
// the plan on the curves of those lanes, in the arithmetic Ops.
template <typename L, typename Ops>
[[FENJIE_AVX2]] void run_lanes_in(const ecm_plan& plan, const lane_curves& c, lane_results& out) {
    for (int i = 0; i < L::width; ++i) FENJIE_EXPECTS(std::bit_width(c.n[i]) <= Ops::modulus_bits);
    using vec = typename L::vec;
    using point = stages::point<L>;
    const modulus<L> m{L::load(c.nd), L::load(c.u)};
    const point p0{L::load(c.xn), L::load(c.xd)};
    const stages::fraction_curve<L, Ops, modulus<L>> curve{L::load(c.an), L::load(c.ad), p0, m};
    const point p = stages::stage1<L>(plan, p0, curve);
    point pt[ecm_detail::points_most];
    stages::stage2_points<L>(plan, p, curve, pt);
    const vec product = stages::pairs_product<L, Ops>(plan, pt, m);
    const vec both = Ops::mul(p.z, product, m);
    double z_of[lanes::most], product_of[lanes::most], both_of[lanes::most];
    L::store(z_of, p.z);
    L::store(product_of, product);
    L::store(both_of, both);
    for (int i = 0; i < L::width; ++i) {
        out.stage1_z[i] = residue(z_of[i], c.n[i]);
        out.stage2_product[i] = residue(product_of[i], c.n[i]);
        out.both[i] = residue(both_of[i], c.n[i]);
    }
}

// The widths the engine runs (lanes/avx2/ecm.cpp), in each arithmetic,
// compiled once, one arithmetic to a file (lanes/avx2/ecm_lazy.cpp,
// lanes/avx2/ecm_reduced_products.cpp, lanes/avx2/ecm_reduced.cpp), so that a build compiles them in parallel.
inline constexpr int batch_width = 12;
using batch_lanes = of_width<batch_width>;
using alone_lanes = of_width<4>;
#define FENJIE_AVX2_RUN_LANES_IN(L, Ops)                                                           \
    void run_lanes_in<L, Ops>(const ecm_plan&, const lane_curves&, lane_results&)
extern template FENJIE_AVX2_RUN_LANES_IN(batch_lanes, lazy<batch_lanes>);
extern template FENJIE_AVX2_RUN_LANES_IN(batch_lanes, reduced_products<batch_lanes>);
extern template FENJIE_AVX2_RUN_LANES_IN(batch_lanes, reduced<batch_lanes>);
extern template FENJIE_AVX2_RUN_LANES_IN(alone_lanes, lazy<alone_lanes>);
extern template FENJIE_AVX2_RUN_LANES_IN(alone_lanes, reduced_products<alone_lanes>);
extern template FENJIE_AVX2_RUN_LANES_IN(alone_lanes, reduced<alone_lanes>);

}  // namespace fenjie::avx2

#endif
