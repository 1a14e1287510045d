// Stage 2's product of pairs for the scalar curves, in the AVX-512 IFMA
// lanes: the products of a curve's pairs do not wait for each other, so
// eight of them go in the lanes at once, where each costs a fraction of
// a scalar product (bench/lanes 54 58 62 63, one number at a time).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ecm_plan.hpp"
#include "lane_bounds.hpp"
#include "montgomery.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

// Precondition: the processor has AVX-512 IFMA (ifma_lanes_in_use()); m.n
// odd and below 2^63 (lanes::wide_limit); x[k * stride], for k below
// babies + plan.giants, the points' scaled x as stage 2 lays them out (the
// babies, then the giants 1, 2, ...), each congruent to its form and below
// 2 m.n, as every scalar arithmetic leaves them; z a form below 2 m.n.
// Returns the form in [0, m.n) of z times every pair's term X_G - X_j
// (ecm_detail::pair_term): the product that pair_gcd takes the gcd of.
std::uint64_t pair_product_in_lanes(const ecm_plan& plan, const std::uint64_t* x,
                                    std::size_t stride, std::uint64_t z, const montgomery& m);

}  // namespace fenjie

#endif
