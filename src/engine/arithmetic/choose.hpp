// choose(): one of two values by a mask, never by a branch.
#pragma once

#include <cstdint>

namespace fenjie {

// Returns a when mask is all ones, b when it is zero.  For choices on
// values that are as good as random (the bits of an exponent, which of two
// numbers is larger), where a branch would be mispredicted half the time:
// the compiler turns a ?: into a branch when it sees several on the same
// condition, but leaves masks alone.
[[gnu::always_inline]] inline std::uint64_t choose(std::uint64_t mask, std::uint64_t a,
                                                   std::uint64_t b) {
    return b ^ ((a ^ b) & mask);
}

}  // namespace fenjie
