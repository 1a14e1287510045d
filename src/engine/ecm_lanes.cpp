// The elliptic-curve method in the lanes, in the widths split() uses
// (split.cpp): sixteen curves at once, two registers of eight, for a batch
// and for a number alone up to 49 bits; eight for a number alone from 50
// bits.  Their curves are compiled apart (ecm_lanes_run.hpp).
#include "ecm_lanes_run.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

template void ecm_lanes<16>(const ecm_plan&, const lane_curves&, std::uint64_t*, std::uint64_t*,
                            std::uint64_t*);
template void ecm_lanes<8>(const ecm_plan&, const lane_curves&, std::uint64_t*, std::uint64_t*,
                           std::uint64_t*);
template void ecm_split_lanes<16>(const ecm_plan&, const std::uint64_t*, std::uint64_t*, int, int);
template void ecm_split_lanes<8>(const ecm_plan&, const std::uint64_t*, std::uint64_t*, int, int);

}  // namespace fenjie

#endif
