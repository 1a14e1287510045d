// The curves in the lanes in exact arithmetic, for groups with a modulus of
// 50 bits or more (lanes/ifma/ecm52_definitions.hpp), sixteen and eight at
// once.
#include "lanes/ifma/ecm52_definitions.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie::lane_detail {

template FENJIE_RUN_LANES_IN(lanes::x16, lanes::exact<lanes::x16>);
template FENJIE_RUN_LANES_IN(lanes::x8, lanes::exact<lanes::x8>);

}  // namespace fenjie::lane_detail

#endif
