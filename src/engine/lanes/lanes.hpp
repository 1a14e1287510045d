// What every vector target shares: the bounds of the lanes' rounds
// (lanes/schedule.hpp), which each target's facade (lanes/ifma.hpp,
// lanes/avx2.hpp) takes as its own.
#pragma once

#include <cstdint>

namespace fenjie {
struct ecm_plan;
}

namespace fenjie::lanes {

// The most lanes a round of any target runs.
inline constexpr int most = 16;

// The most numbers one call of the lanes' curves takes at once: a batch of
// factorize_many (factorize_many.cpp) sets aside at most this many parts.
inline constexpr int most_numbers = 1024;

// What a number runs in the lanes from 2^52: the curves of `plan`, after
// one of `first` unless that is null, the first `table_count` of them from
// the table of curves (ecm/curves.hpp; 0: as many as the scalar curves
// take, table_curves_for); chosen by the caller for each number from the
// number alone (setting63_of), so that a batch keeps no table of settings.
struct setting63 {
    const ecm_plan* plan;
    const ecm_plan* first;
    int table_count = 0;
};
using setting63_of = setting63 (*)(std::uint64_t n);

}  // namespace fenjie::lanes
