// The pairs of stage 2 planned once for the settings the curves run most:
// for each giant k, the babies j whose kD - j or kD + j is a prime in
// (B1, B2], which stage 2 would otherwise find by two prime tests for
// every baby at every giant of every curve.
#pragma once

#include <cstddef>
#include <cstdint>

#include "two_word/ecm.hpp"

namespace fenjie::two_word {

// The most pairs and giants a plan holds: the primes up to 25,000 are
// 2,762, and its giants for D = 210 are 119.
inline constexpr std::size_t plan_most_pairs = 4096;
inline constexpr std::size_t plan_most_giants = 128;

// The plan of one setting with D = 210, whose babies are the odd j < 105
// prime to 210, numbered from 0 in ascending order (ecm.cpp).  Giant k0 +
// i pairs with the babies baby[start[i]] to baby[start[i + 1] - 1], in
// ascending order.
struct pair_plan {
    std::uint32_t b1, b2;
    std::uint32_t k0, giants;  // k0 = round(B1 / D), giants up to round(B2 / D)
    std::uint16_t start[plan_most_giants + 1];
    std::uint8_t baby[plan_most_pairs];
};

// The plan for s when s is one of the planned settings: {150, 15000} and
// {250, 25000} with D = 210, those of the curves before the quadratic
// sieve (split.cpp), which run on most numbers above 100 bits.  Each is
// built on first use in a function-local static (safe to start from
// several threads, as C++ makes it), constant after.  nullptr for any
// other setting.
const pair_plan* planned_pairs(const ecm_setting& s);

}  // namespace fenjie::two_word
