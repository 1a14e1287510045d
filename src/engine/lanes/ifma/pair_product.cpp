// Stage 2's product of pairs for the scalar curves in the lanes
// (ifma::pair_product): the products of a curve's pairs do not wait for
// each other, so eight of them go in the lanes at once, where each costs a
// fraction of a scalar product (bench/lanes 54 58 62 63, one number at a
// time).
#include "lanes/ifma.hpp"

#if defined(FENJIE_IFMA_LANES)

#include <numeric>

#include "lanes/ifma/arithmetic63.hpp"

namespace fenjie {

namespace {

using lanes::x8;
using vec = x8::vec;

// v below 2n, lane by lane: v mod n, the smaller of v and v - n.
[[FENJIE_IFMA_INLINE]] inline vec reduced(vec v, const lanes::modulus63<x8>& w) {
    return x8::min(v, x8::sub(v, w.n));
}

}  // namespace

// Each giant meets all 24 babies at once, in three vectors of eight, and a
// lane whose baby the giant does not pair with multiplies by one: about a
// third more products than there are pairs, but no gathering of values.
// The products of two giants in turn go to two sets of three accumulators,
// six chains in flight, so that the lanes are bound by their throughput,
// not by a product's latency.  The values are the scalar arithmetic's own
// forms (lanes/ifma/arithmetic63.hpp), so the product is the one the scalar
// loop makes.
[[FENJIE_IFMA]] std::uint64_t ifma::pair_product(const ecm_plan& plan, const std::uint64_t* x,
                                                 std::size_t stride, std::uint64_t z,
                                                 const montgomery& m) {
    using arithmetic = lanes::exact63<x8>;
    using ecm_detail::babies;
    static_assert(babies == 3 * x8::width, "the babies fill three vectors");
    std::uint64_t n[x8::width], ninv[x8::width];
    for (int i = 0; i < x8::width; ++i) {
        n[i] = m.n;
        ninv[i] = m.ninv;
    }
    const lanes::modulus63<x8> w = lanes::load_modulus63<x8>(n, ninv);
    std::uint64_t baby_x[babies];
    for (int k = 0; k < babies; ++k) baby_x[k] = x[static_cast<std::size_t>(k) * stride];
    vec baby[3];
    constexpr std::size_t width = x8::width;
    for (std::size_t v = 0; v < 3; ++v) baby[v] = reduced(x8::load(baby_x + width * v), w);
    const vec one = x8::set1(m.one);
    vec acc[2][3] = {{one, one, one}, {one, one, one}};
    const std::uint64_t* const giant_x = x + (babies - 1) * stride;  // giant i at i * stride
    for (int i = 1; i <= plan.giants; ++i) {
        const vec g = reduced(x8::set1(giant_x[static_cast<std::size_t>(i) * stride]), w);
        const std::uint32_t paired = plan.babies_of[i];
        vec* const set = acc[i & 1];
        for (int v = 0; v < 3; ++v) {
            const auto lanes_paired = static_cast<__mmask8>(paired >> (x8::width * v));
            const vec term = x8::select(lanes_paired, one, arithmetic::sub(g, baby[v], w));
            set[v] = arithmetic::mul(set[v], term, w);
        }
    }
    vec all = arithmetic::mul(arithmetic::mul(acc[0][0], acc[0][1], w),
                              arithmetic::mul(acc[0][2], acc[1][0], w), w);
    all = arithmetic::mul(all, arithmetic::mul(acc[1][1], acc[1][2], w), w);
    std::uint64_t lane[x8::width];
    x8::store(lane, all);
    return std::accumulate(lane, lane + x8::width, z >= m.n ? z - m.n : z,
                           [&m](std::uint64_t p, std::uint64_t l) { return mont_mul(p, l, m); });
}

}  // namespace fenjie

#endif
