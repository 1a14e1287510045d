// Integer square roots from the processor's double-precision square root,
// as the primality test (to rule out squares) and Hart's method take them.
#pragma once

#include <cmath>
#include <cstdint>

namespace fenjie {

// Precondition: v < 2^52.  Returns floor(sqrt(v)), exactly, with no
// correction: v is exact as a double and its square root is correctly
// rounded, which never reaches k + 1 for k = floor(sqrt(v)): then
// v <= (k+1)^2 - 1, so sqrt(v) < k + 1 - 1/(2(k+1)), and 1/(2(k+1)) >= 2^-27
// is more than half a unit in the last place of a value below 2^26
// (2^-28).  Nor does it fall below k, which is exact.  (The conversions go
// through int64_t, which the processor converts in one instruction.)
inline std::uint64_t floor_sqrt_below_2_52(std::uint64_t v) {
    return static_cast<std::uint64_t>(
        static_cast<std::int64_t>(std::sqrt(static_cast<double>(static_cast<std::int64_t>(v)))));
}

// Any n.  Returns floor(sqrt(n)): the double's square root, within one of
// the truth for n < 2^64, corrected both ways; r stays below 2^32, so r^2
// does not overflow.
inline std::uint64_t floor_sqrt(std::uint64_t n) {
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    if (r > 0xffffffff) r = 0xffffffff;
    while (r * r > n) --r;
    while (r < 0xffffffff && (r + 1) * (r + 1) <= n) ++r;
    return r;
}

}  // namespace fenjie
