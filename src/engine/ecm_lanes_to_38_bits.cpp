// The lanes' elliptic-curve settings for composites of 35 to 38 bits, in a batch
// (ecm_lanes_run.hpp says why they are compiled apart): each setting in
// the width its callers use, for the sizes they give it (split.cpp).
#include "ecm_lanes_run.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

template void ecm_split_lanes<ecm_plan<25, 750>, 16, 35, 38>(const std::uint64_t*, std::uint64_t*,
                                                             int, int);

}  // namespace fenjie

#endif
