// Trial division's search in the AVX-512 lanes: eight of the table's
// primes tested at once, by the same multiplication as trial_division.hpp
// (a 64-bit product and a comparison, eight to an instruction).
#pragma once

#include <cstddef>
#include <cstdint>

#include "code_path.hpp"
#include "trial_division.hpp"

namespace fenjie {

// Precondition: the processor has AVX-512 (ifma_lanes_in_use()); i and end
// multiples of 8, i <= end <= trial_count.  Returns the first multiple of
// 8, from i on and below end, whose eight primes trial_primes[k..k+8)
// include one that divides n or begin with one whose square exceeds n;
// end when there is none.  So trial division may skip from i to there.
std::size_t trial_scan_lanes(std::uint64_t n, std::size_t i, std::size_t end);

// trial_divide(n, i, end, push), with the same precondition and result,
// passing over the groups that divide nothing in the lanes when they are in
// use (i and end are then multiples of 8, as every caller's are).
template <typename Push>
bool trial_divide_fast(std::uint64_t& n, std::size_t& i, std::size_t end, Push push) {
    if (!ifma_lanes_in_use() || i % 8 != 0 || end % 8 != 0) return trial_divide(n, i, end, push);
    for (;;) {
        i = trial_scan_lanes(n, i, end);
        if (i == end) return false;
        if (trial_divide(n, i, i + 8, push)) return true;
    }
}

}  // namespace fenjie
