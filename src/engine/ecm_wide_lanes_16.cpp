// The curves of the wide lanes in sixteen lanes (ecm_wide_lanes_run.hpp),
// compiled apart from the eight of ecm_wide_lanes.cpp, so that a build
// compiles the two side by side.
#include "ecm_wide_lanes_run.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie::wide_detail {

template void run_wide<lanes::x16>(const ecm_plan&, const wide_curves&, std::uint64_t*);

}  // namespace fenjie::wide_detail

#endif
