// Trial division by the first odd primes, by multiplication.
//
// For an odd p, let inv = p^-1 mod R (R = 2^64) and lim = floor((R-1)/p).
// Multiplying by inv is a bijection of the integers mod R that sends k*p to
// k, so the multiples of p below R, {0, p, 2p, ..., lim*p}, are exactly the
// n with n*inv mod R <= lim, and then n*inv mod R is the quotient n/p.  One
// multiplication and one comparison replace a division.
//
// The primes are tried in groups of trial_group: the tests within a group
// are independent, so they overlap in the processor, and the bound check
// (p^2 > n) and the branch are paid once per group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "arithmetic/montgomery.hpp"

namespace fenjie {

// How many odd primes the table holds: 3, 5, ..., 3673, the 512th.  Chosen
// by measurement on random 63-bit numbers (a longer table costs more on the
// numbers whose rest is a prime or a product of large primes than it saves
// on the others); a multiple of trial_group.
inline constexpr std::size_t trial_count = 512;
inline constexpr std::size_t trial_group = 4;
static_assert(trial_count % trial_group == 0);

struct trial_prime {
    std::uint32_t p;
    std::uint32_t square;   // p^2 < 2^24: saves a product per group
    std::uint64_t inverse;  // p^-1 mod R
    std::uint64_t limit;    // floor((R-1)/p): the largest quotient
};

namespace detail {

// Whether n is prime, by trial division: for the compile-time tables.
constexpr bool is_small_prime(std::uint32_t n) {
    if (n < 2) return false;
    for (std::uint32_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

constexpr std::array<trial_prime, trial_count> make_trial_primes() {
    std::array<trial_prime, trial_count> table{};
    std::size_t i = 0;
    for (std::uint32_t n = 3; i < trial_count; n += 2) {
        if (!is_small_prime(n)) continue;
        table[i++] = {n, n * n, inverse_mod_r(n), UINT64_MAX / n};
    }
    return table;
}

}  // namespace detail

// The first trial_count odd primes, ascending.
inline constexpr auto trial_primes = detail::make_trial_primes();

// Every prime below trial_bound is in the table (3673 is the last entry and
// 3677 the next prime).
inline constexpr std::uint64_t trial_bound = trial_primes[trial_count - 1].p + 1;

// Precondition: n has no prime factor below trial_primes[i].p, i a multiple
// of trial_group, end a multiple of trial_group with i <= end <= trial_count.
// Divides n by every prime trial_primes[i..end) as often as it divides,
// calling push(p) for each factor found, ascending.  Returns true, early if
// it can, once the rest n is 1 or a prime: that is so as soon as the next
// untried prime p has p^2 > n, since a composite rest would have a prime
// factor <= sqrt(n) < p, and when the last group leaves n = 1.  Otherwise
// returns false with i = end, n > 1, and n then has no prime factor below
// trial_primes[end].p (or trial_bound).
template <typename Push>
bool trial_divide(std::uint64_t& n_io, std::size_t& i_io, std::size_t end, Push push) {
    // Locals, written back at the end: through the references the compiler
    // would reload n after every push (which could alias it).
    std::uint64_t n = n_io;
    std::size_t i = i_io;
    bool settled = false;
    for (; i < end; i += trial_group) {
        const trial_prime* t = &trial_primes[i];
        if (t[0].square > n) {
            settled = true;
            break;
        }
        bool hit = false;
        for (std::size_t j = 0; j < trial_group; ++j) hit |= n * t[j].inverse <= t[j].limit;
        if (!hit) continue;
        for (std::size_t j = 0; j < trial_group; ++j)
            for (std::uint64_t q = n * t[j].inverse; q <= t[j].limit; q = n * t[j].inverse) {
                push(t[j].p);
                n = q;
            }
    }
    n_io = n;
    i_io = i;
    // The bound check runs before each group, so a last group that takes all
    // of n (3643^2, say) is seen only here.
    return settled || n == 1;
}

}  // namespace fenjie
