// The curves in the lanes in half-lazy arithmetic, for groups of moduli
// below 2^50 (lanes/ifma/ecm52_definitions.hpp), sixteen and eight at once.
#include "lanes/ifma/ecm52_definitions.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie::lane_detail {

template FENJIE_RUN_LANES_IN(lanes::x16, lanes::half_lazy<lanes::x16>);
template FENJIE_RUN_LANES_IN(lanes::x8, lanes::half_lazy<lanes::x8>);

}  // namespace fenjie::lane_detail

#endif
