// The lanes' elliptic-curve settings for composites of 39 to 46 bits, in a batch and alone
// (ecm_lanes_run.hpp says why they are compiled apart): each setting in
// the width its callers use, for the sizes they give it (split.cpp).
#include "ecm_lanes_run.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

template void ecm_split_lanes<ecm_plan<40, 1200>, 16, 39, 43>(const std::uint64_t*, std::uint64_t*,
                                                              int, int);
template void ecm_split_lanes<ecm_plan<50, 1500>, 16, 44, 46>(const std::uint64_t*, std::uint64_t*,
                                                              int, int);

}  // namespace fenjie

#endif
