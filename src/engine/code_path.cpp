// The code path: what the processor reports, and the caller's choice.
#include "code_path.hpp"

#include <atomic>

namespace fenjie {
namespace {

// What the processor reports through cpuid, and whether the operating
// system saves the 512-bit registers on a switch of threads (the compiler's
// own check, which reads XCR0 as well as cpuid).  The lanes use AVX-512F,
// VL (four lanes in 256 bits), DQ (trial division's 64-bit products), CD
// (the gcd's bit counts) and IFMA.  Other compilers and processors: the portable path.
code_path detect() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
        __builtin_cpu_supports("avx512ifma"))
        return code_path::avx512_ifma;
#endif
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

bool ifma_lanes_in_use() { return code_path_in_use() == code_path::avx512_ifma; }

}  // namespace fenjie
