// The report of a failed precondition (contract.hpp), in builds that check
// them.
#include "contract.hpp"

#if defined(FENJIE_CHECK_CONTRACTS)

#include <cstdio>
#include <cstdlib>

namespace fenjie::detail {

void contract_failed(const char* condition, const char* file, int line) noexcept {
    // Nothing is left to do if the report cannot be written.
    (void)std::fprintf(stderr, "fenjie: precondition failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

}  // namespace fenjie::detail

#endif
