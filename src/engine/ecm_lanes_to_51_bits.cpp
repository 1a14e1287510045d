// The lanes' elliptic-curve settings for composites of 47 to 51 bits, in a batch and alone
// (ecm_lanes_run.hpp says why they are compiled apart): each setting in
// the width its callers use, for the sizes they give it (split.cpp).
#include "ecm_lanes_run.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

template void ecm_split_lanes<ecm_plan<70, 3500>, 16, 47, 51>(const std::uint64_t*, std::uint64_t*,
                                                              int, int);
template void ecm_split_lanes<ecm_plan<70, 3500>, 8, 50, 51>(const std::uint64_t*, std::uint64_t*,
                                                             int, int);

}  // namespace fenjie

#endif
