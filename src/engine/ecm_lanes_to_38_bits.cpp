// The lanes' elliptic-curve settings for composites of up to 38 bits
// (ecm_lanes_run.hpp says why they are compiled apart).
#include "ecm_lanes_run.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

template void ecm_lanes<ecm_plan<25, 1250>>(const lane_curves&, std::uint64_t*, std::uint64_t*,
                                            std::uint64_t*, int);
template void ecm_split_lanes<ecm_plan<25, 1250>>(const std::uint64_t*, std::uint64_t*, int, int,
                                                  int);
template void ecm_lanes<ecm_plan<25, 750>>(const lane_curves&, std::uint64_t*, std::uint64_t*,
                                           std::uint64_t*, int);
template void ecm_split_lanes<ecm_plan<25, 750>>(const std::uint64_t*, std::uint64_t*, int, int,
                                                 int);

}  // namespace fenjie

#endif
