// The code path: what the processor offers, and the caller's choice.
#include <fenjie/factorize.hpp>

#include <atomic>

#include "lanes/ifma.hpp"

namespace fenjie {
namespace {

// The fastest path this build has and the processor runs.  Each vector
// target answers for itself (lanes/ifma.hpp); a new target adds its path
// here, fastest first.
code_path detect() {
    if (ifma::compiled && ifma::processor_has()) return code_path::avx512_ifma;
    return code_path::portable;
}

// The path in use.  Relaxed order is enough: each value is a complete
// choice, and every path gives the same answers.
std::atomic<code_path>& in_use() {
    static std::atomic<code_path> path{best_code_path()};
    return path;
}

}  // namespace

code_path best_code_path() {
    static const code_path best = detect();
    return best;
}

code_path code_path_in_use() { return in_use().load(std::memory_order_relaxed); }

bool set_code_path(code_path path) {
    if (path != code_path::portable && path != best_code_path()) return false;
    in_use().store(path, std::memory_order_relaxed);
    return true;
}

}  // namespace fenjie
