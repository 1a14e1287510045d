// Which code path the engine runs (the public code_path): the fastest the
// processor has unless a caller chose another, read by every call that
// has a choice to make.
#pragma once

#include <fenjie/factorize.hpp>

namespace fenjie {

// Whether the AVX-512 IFMA lanes are in use, for this call.
bool ifma_lanes_in_use();

}  // namespace fenjie
