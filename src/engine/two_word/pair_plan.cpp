// The pairs of stage 2 planned once (pair_plan.hpp).
#include "two_word/pair_plan.hpp"

#include "contract.hpp"
#include "two_word/prime_sieve.hpp"

namespace fenjie::two_word {
namespace {

constexpr std::uint32_t plan_d = 210;

// The plan of (b1, b2) with D = 210, gathered from the prime table as
// stage 2 gathers its pairs.
pair_plan make_plan(std::uint32_t b1, std::uint32_t b2) {
    FENJIE_EXPECTS(plan_d / 2 <= b1 && b1 < b2 && b2 < small_sieve_limit);
    const prime_sieve primes = prime_sieve::below(b2 + 1);
    std::uint32_t baby_j[plan_d / 4] = {};
    std::uint32_t babies = 0;
    for (std::uint32_t j = 1; j < plan_d / 2; j += 2)
        if (j % 3 != 0 && j % 5 != 0 && j % 7 != 0) baby_j[babies++] = j;
    pair_plan plan{};
    plan.b1 = b1;
    plan.b2 = b2;
    plan.k0 = (b1 + plan_d / 2) / plan_d;
    plan.giants = (b2 + plan_d / 2) / plan_d - plan.k0 + 1;
    FENJIE_EXPECTS(plan.giants <= plan_most_giants);
    std::size_t pairs = 0;
    for (std::uint32_t i = 0; i < plan.giants; ++i) {
        plan.start[i] = static_cast<std::uint16_t>(pairs);
        const std::uint32_t center = (plan.k0 + i) * plan_d;
        for (std::uint32_t b = 0; b < babies; ++b) {
            const std::uint32_t lo_q = center - baby_j[b], hi_q = center + baby_j[b];
            if ((lo_q > b1 && lo_q <= b2 && primes.is_odd_prime(lo_q)) ||
                (hi_q > b1 && hi_q <= b2 && primes.is_odd_prime(hi_q))) {
                FENJIE_EXPECTS(pairs < plan_most_pairs);
                plan.baby[pairs++] = static_cast<std::uint8_t>(b);
            }
        }
    }
    plan.start[plan.giants] = static_cast<std::uint16_t>(pairs);
    return plan;
}

}  // namespace

const pair_plan* planned_pairs(const ecm_setting& s) {
    if (s.d != plan_d) return nullptr;
    if (s.b1 == 150 && s.b2 == 15000) {
        static const pair_plan first = make_plan(150, 15000);
        return &first;
    }
    if (s.b1 == 250 && s.b2 == 25000) {
        static const pair_plan second = make_plan(250, 25000);
        return &second;
    }
    return nullptr;
}

}  // namespace fenjie::two_word
