// What bench/ladder63's two files share: the lanes' half, timed in
// bench/ladder63_lanes.cpp.
#pragma once

#include <cstdint>

#include "arithmetic/montgomery.hpp"
#include "ecm/plan.hpp"

// The arithmetic of the lanes (lanes/avx2/arithmetic63.hpp): lazy63,
// half_lazy63, exact63, exact64; and mixed, lazy63 in one register with
// lazy_ops in a scalar word beside it (lanes/avx2/mixed63.hpp), five lanes.
enum class lane_arithmetic { lazy, half_lazy, exact, exact64, mixed };

// The least time of `runs` runs of stage 1 of the plan in `width` lanes
// (4, 8, 12 or 16; 5 for mixed) all modulo m.n, curve i a24[i] from (x[i] : 1); the
// points' X and Z to px and pz.  Precondition: the processor has the
// AVX2 lanes, and m.n within the arithmetic's bound.
double lanes_ladder_seconds(int width, lane_arithmetic arithmetic, const fenjie::ecm_plan& plan,
                            const fenjie::montgomery& m, const std::uint64_t* a24,
                            const std::uint64_t* x, int runs, std::uint64_t* px, std::uint64_t* pz);
