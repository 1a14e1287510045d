// The curves in the AVX2 lanes in the arithmetic whose products are
// reduced and whose sums are not, for rounds with a modulus of 49 or 50
// bits (lanes/avx2/ecm.hpp).
#include "lanes/avx2/ecm.hpp"

#if defined(FENJIE_AVX2_LANES)

namespace fenjie::avx2 {

template FENJIE_AVX2_RUN_LANES_IN(batch_lanes, reduced_products<batch_lanes>);
template FENJIE_AVX2_RUN_LANES_IN(alone_lanes, reduced_products<alone_lanes>);

}  // namespace fenjie::avx2

#endif
