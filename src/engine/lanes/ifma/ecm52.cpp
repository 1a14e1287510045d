// The elliptic-curve method in the lanes, in the widths split() uses
// (split/split.cpp): sixteen curves at once, two registers of eight, for a
// batch and for a number alone up to 49 bits; eight for a number alone from
// 50 bits.  Their curves are compiled apart
// (lanes/ifma/ecm52_definitions.hpp).
#include "lanes/ifma/ecm52_definitions.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {

template void ecm_lanes<16>(const ecm_plan&, const lane_curves&, std::uint64_t*, std::uint64_t*,
                            std::uint64_t*);
template void ecm_lanes<8>(const ecm_plan&, const lane_curves&, std::uint64_t*, std::uint64_t*,
                           std::uint64_t*);
template void ecm_split_lanes<16>(const ecm_plan&, const std::uint64_t*, std::uint64_t*, int, int);
template void ecm_split_lanes<8>(const ecm_plan&, const std::uint64_t*, std::uint64_t*, int, int);

void ifma::ecm_split52(int width, const ecm_plan& plan, const std::uint64_t* n, std::uint64_t* d,
                       int count, int curves) {
    FENJIE_EXPECTS(width == 8 || width == 16);
    if (width == 16)
        ecm_split_lanes<16>(plan, n, d, count, curves);
    else
        ecm_split_lanes<8>(plan, n, d, count, curves);
}

}  // namespace fenjie

#endif
