// Whether this build has the AVX-512 IFMA lanes, and the numbers they
// take: apart from the lanes themselves (ifma_lanes.hpp), so that a file
// that only chooses between the paths need not read the intrinsics'
// headers, which cost a build more than the rest of such a file.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define FENJIE_IFMA_LANES 1
#endif

namespace fenjie::lanes {

// The moduli the lanes serve: odd n below 2^52.
inline constexpr std::uint64_t limit = std::uint64_t{1} << 52;
inline constexpr std::uint64_t low52 = limit - 1;
// The moduli the wide lanes serve (ifma_wide.hpp): odd n below 2^63.
inline constexpr std::uint64_t wide_limit = std::uint64_t{1} << 63;
// The most lanes of any width.
inline constexpr int most = 16;

}  // namespace fenjie::lanes
