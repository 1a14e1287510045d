// One proper divisor of a composite: the choice of method by the size of
// the number (split.cpp).
#pragma once

#include <cstdint>

namespace fenjie {

// Precondition: n odd composite, no prime factor below trial_bound
// (trial_division.hpp).  Returns a divisor d, 1 < d < n.  Always
// terminates: every method that can fail hands over to Pollard's rho,
// which cannot.
std::uint64_t split(std::uint64_t n);

}  // namespace fenjie
