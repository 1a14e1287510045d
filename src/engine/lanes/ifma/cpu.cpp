// Whether the processor runs the lanes (lanes/ifma.hpp).
#include "lanes/ifma.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie::ifma {

// What the processor reports through cpuid, and whether the operating
// system saves the 512-bit registers on a switch of threads (the compiler's
// own check, which reads XCR0 as well as cpuid).  The lanes use AVX-512F,
// VL (four lanes in 256 bits), DQ (trial division's 64-bit products), CD
// (the gcd's bit counts) and IFMA.  Emulated, every processor has them.
bool processor_has() {
#if defined(FENJIE_IFMA_EMULATED)
    return true;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
           __builtin_cpu_supports("avx512ifma");
#endif
}

}  // namespace fenjie::ifma

#endif
