// The one place where fenjie multiplies beyond 64 bits.
//
// Every modular product in the engine is a 64 x 64 -> 128-bit product
// followed by a reduction; this header hides how the compiler spells the
// 128-bit type so that nothing else depends on it.  g++, clang++ and
// MinGW-w64's g++ all provide unsigned __int128; `__extension__` keeps
// -Wpedantic quiet about it.
#pragma once

#include <cstdint>

namespace fenjie {

struct wide {
    std::uint64_t lo;
    std::uint64_t hi;
};

// a * b as a full 128-bit value.  Never overflows: (2^64-1)^2 < 2^128.
inline wide mul_wide(std::uint64_t a, std::uint64_t b) {
    __extension__ typedef unsigned __int128 u128;
    const u128 p = static_cast<u128>(a) * b;
    return {static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(p >> 64)};
}

}  // namespace fenjie
