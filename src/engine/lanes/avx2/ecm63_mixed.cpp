// The curves from 2^52 in one register and scalar words beside it
// (lanes/avx2/mixed63.hpp), compiled once.
#include "lanes/avx2/mixed63.hpp"

#if defined(FENJIE_AVX2_LANES)

namespace fenjie::avx2 {

template void run_mixed63<mixed63 - 4>(const ecm_plan&, const curves63&, std::uint64_t*);

}  // namespace fenjie::avx2

#endif
