// Small numbers by table: the smallest prime factor of every odd n below
// table_limit = 2^20, as an index into trial_primes.
//
// A composite odd n < 2^20 has a prime factor below 2^10, and the odd primes
// below 2^10 are the first 171 entries of trial_primes, so one byte per odd
// number holds the answer (prime_mark for a prime, or for 1).  Factorising
// then costs one lookup and one exact division per factor, where trial
// division would try every prime up to the square root of the largest but
// one.  The table is 512 KiB of static storage, filled by a sieve on first
// use (about a millisecond) and constant afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "trial_division.hpp"

namespace fenjie {

inline constexpr std::uint64_t table_limit = std::uint64_t{1} << 20;

namespace detail {

inline constexpr std::uint8_t prime_mark = 0xff;
static_assert(trial_primes[170].p == 1021 && trial_primes[171].p > 1024,
              "the odd primes below 2^10 are the first 171 trial primes");

struct factor_table {
    std::uint8_t smallest[table_limit / 2];  // entry k: odd n = 2k + 1
};

inline factor_table make_factor_table() {
    factor_table t;
    std::memset(t.smallest, prime_mark, sizeof t.smallest);
    // Ascending primes, each marking only what no smaller prime marked.
    for (std::size_t i = 0; trial_primes[i].square < table_limit; ++i) {
        const std::uint64_t p = trial_primes[i].p;
        for (std::uint64_t m = p * p; m < table_limit; m += 2 * p)
            if (t.smallest[m / 2] == prime_mark) t.smallest[m / 2] = static_cast<std::uint8_t>(i);
    }
    return t;
}

inline const factor_table& the_factor_table() {
    static const factor_table table = make_factor_table();
    return table;
}

}  // namespace detail

// Precondition: n odd, n < table_limit.  Calls push(p) for each prime
// factor p of n, ascending, as often as it divides n.
template <typename Push>
void factor_by_table(std::uint64_t n, Push push) {
    const detail::factor_table& t = detail::the_factor_table();
    while (n > 1) {
        const std::uint8_t i = t.smallest[n / 2];
        if (i == detail::prime_mark) {
            push(n);
            return;
        }
        push(trial_primes[i].p);
        n *= trial_primes[i].inverse;  // exact: p divides n
    }
}

// Precondition: n odd, 1 < n < table_limit.  Returns whether n is prime.
inline bool is_prime_by_table(std::uint64_t n) {
    return detail::the_factor_table().smallest[n / 2] == detail::prime_mark;
}

}  // namespace fenjie
