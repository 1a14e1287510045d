// The lanes' elliptic-curve settings for composites of 39 to 46 bits (a batch)
// (ecm_lanes_run.hpp says why they are compiled apart).
#include "ecm_lanes_run.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

template void ecm_lanes<ecm_plan<40, 2000>>(const lane_curves&, std::uint64_t*, std::uint64_t*,
                                            std::uint64_t*, int);
template void ecm_split_lanes<ecm_plan<40, 2000>>(const std::uint64_t*, std::uint64_t*, int, int,
                                                  int);
template void ecm_lanes<ecm_plan<40, 1200>>(const lane_curves&, std::uint64_t*, std::uint64_t*,
                                            std::uint64_t*, int);
template void ecm_split_lanes<ecm_plan<40, 1200>>(const std::uint64_t*, std::uint64_t*, int, int,
                                                  int);
template void ecm_lanes<ecm_plan<50, 1500>>(const lane_curves&, std::uint64_t*, std::uint64_t*,
                                            std::uint64_t*, int);
template void ecm_split_lanes<ecm_plan<50, 1500>>(const std::uint64_t*, std::uint64_t*, int, int,
                                                  int);

}  // namespace fenjie

#endif
