// A barrier to the compiler's knowledge of a value, for the branch-free
// selections of the modular arithmetic and of gcd.
#pragma once

#include <cstdint>

namespace fenjie {

// Makes the compiler forget what it knows of x's value, at no cost.  After
// a selection, g++ would otherwise fold the two candidates into the
// arithmetic that follows and branch between the two versions: a branch on
// a random residue, which the processor mispredicts half the time.  Used
// where that was seen in the machine code (in redc and half_lazy_ops,
// arithmetic/montgomery.hpp, and in gcd); with it an elliptic curve
// mispredicts far fewer branches (valgrind --tool=cachegrind
// --branch-sim=yes on bench/methods counts them).
[[gnu::always_inline]] inline void opaque(std::uint64_t& x) {
#if defined(__GNUC__)
    __asm__("" : "+r"(x));
#else
    (void)x;
#endif
}

}  // namespace fenjie
