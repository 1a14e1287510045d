// Hart's one-line method (hart_one_line.hpp) in the AVX-512 lanes: eight
// of its steps at once, one number.  Its steps are independent of each
// other, so the lanes take them as a vector, and the square root that
// costs a scalar step most is one instruction for eight.
#pragma once

#include <cstdint>

#include "hart_one_line.hpp"

namespace fenjie {

// The most steps hart_lanes takes.
inline constexpr int hart_lanes_most_steps = 1 << 16;

// Precondition: the processor has the lanes (ifma_lanes_in_use()); n odd,
// 1 < n < 2^52, 0 < steps <= hart_lanes_most_steps.  Returns a divisor d
// of n with 1 < d < n, or 1 when neither Fermat's step nor the first
// `steps` of Hart's (rounded up to a multiple of eight) found one.
//
// Unlike hart_one_line it takes numbers past 2^43 and any count of steps:
// x = M n i may pass 2^64, since only s^2 - x, which is small, is needed
// exactly (hart_lanes.cpp).  The divisor may differ from hart_one_line's,
// since each s comes from one product of doubles without the scalar
// code's corrections; the factorisation does not.
std::uint64_t hart_lanes(std::uint64_t n, int steps);

}  // namespace fenjie
