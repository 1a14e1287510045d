// The curves of the 63-bit lanes in sixteen lanes
// (lanes/ifma/ecm63_definitions.hpp), compiled apart from the eight of
// lanes/ifma/ecm63.cpp, so that a build compiles the two side by side.
#include "lanes/ifma/ecm63_definitions.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie::detail63 {

template void run63<lanes::x16>(const ecm_plan&, const curves63&, std::uint64_t*);

}  // namespace fenjie::detail63

#endif
