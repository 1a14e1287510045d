// Everything the sieve keeps for one n, of a size fixed at compile time,
// and the pool of such workspaces in static storage.
//
// The capacities follow from the parameter table: the factor base's
// largest size and interval, the relations one more than the factor base
// needs, partial relations up to `partials_per_prime` for each prime (more
// are dropped, which only slows the collection), and the factor indices of
// all relations at `factors_per_relation` on average (about 18 at 128 bits,
// A's primes included).  Partial relations leave room in the pool for the
// rows still missing at `row_reserve` indices each, so that it is not they
// that fill it; a relation that does not fit is dropped.  The sizes are
// summed in `workspace_bytes`.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>

#include "siqs/parameters.hpp"
#include "siqs/siqs.hpp"

namespace fenjie::siqs {

inline constexpr int largest(int parameters::*field) {
    return std::accumulate(std::begin(parameter_table), std::end(parameter_table), 0,
                           [field](int m, const parameters& p) { return std::max(m, p.*field); });
}

inline constexpr int max_primes = largest(&parameters::primes) + 2;  // with -1 and 2
// The factor base in groups of four blocks of eight, for the candidates'
// test (relations.hpp).
inline constexpr int max_padded = (max_primes + 31) / 32 * 32;
// Every prime of the factor base stays below this (factor_base.hpp): the
// test's 16-bit remainders need it, and so do the roots' 16-bit words.
inline constexpr std::uint32_t prime_limit = 1u << 14;
inline constexpr int max_interval = 2 * largest(&parameters::half_interval);
static_assert(max_interval <= 1 << 15, "positions in the interval fit 15 bits");
inline constexpr int max_a_primes = 16;
// Rows collected beyond the primes at first, and at most (siqs.cpp).  The
// sets of rows number at least the excess, and more where some primes
// divide no row, each splitting n with probability 1/2 or better; should
// all fail, 16 rows more are collected.  4 at first was a little faster
// than 6 from 70 to 128 bits, 6 faster than 12, and 12 than 20 or 48; 2
// was alike to 4 (bench/siqs).
inline constexpr int first_excess_rows = 4;
inline constexpr int excess_rows = 48;
inline constexpr int max_rows = max_primes + excess_rows;
inline constexpr int partials_per_prime = 6;
inline constexpr int max_partials = partials_per_prime * max_primes;
inline constexpr int max_relations = max_rows + max_partials;
inline constexpr int factors_per_relation = 24;
inline constexpr int max_relation_factors = 64;  // in one relation
inline constexpr int max_factor_pool = factors_per_relation * max_relations;
inline constexpr int row_reserve = 64;  // two relations of 32
// The hash tables' largest size, in bits of their slots (siqs.cpp sizes
// them for each n).
inline constexpr int table_bits = 13;
static_assert(1 << table_bits >= 2 * max_relations, "each table can stay half empty");
inline constexpr int max_polynomial_a = 2048;
inline constexpr int row_words = (max_rows + 63) / 64;

inline constexpr std::uint16_t no_root = 0xffff;
// The most candidates of one polynomial (sieve.hpp), about ten times as
// many as the thresholds let through at 128 bits.
inline constexpr int max_candidates = 512;

// One relation or partial relation: y = |Ax + B| mod n, the large prime (1
// for a full relation), and its factor-base indices, with repetition, at
// `offset` in the pool (index 0 is the sign).
struct relation {
    u128 y;
    std::uint32_t large;
    std::uint32_t offset;
    std::uint32_t count;
};

// A row of the matrix: one relation, or two partial relations with the
// same large prime (second >= 0).
struct row {
    std::int32_t first;
    std::int32_t second;
};

struct workspace {
    // The factor base: index 0 stands for -1, index 1 for 2.
    std::uint32_t prime[max_primes];
    std::uint32_t sqrt_kn[max_primes];         // a square root of kn mod p
    std::uint64_t barrett[max_primes];         // floor(2^64 / p)
    std::uint64_t inverse[max_primes];         // p^-1 mod 2^64 (p odd)
    std::uint64_t quotient_limit[max_primes];  // floor((2^64 - 1) / p)
    std::uint8_t logp[max_primes];
    std::uint8_t in_a[max_primes];        // whether p divides the polynomials' A
    std::uint16_t a_inverse[max_primes];  // A^-1 mod p (polynomial.hpp), below p < 2^14
    // The primes again in 16-bit words, each with p^-1 mod 2^16 and
    // floor((2^16 - 1) / p), for the candidates' test; entries 0 and 1 and
    // the padding hold p = 3, inverse 1 and limit 0, with roots no_root,
    // which never match (relations.hpp).
    alignas(16) std::uint16_t prime16[max_padded];
    alignas(16) std::uint16_t inverse16[max_padded];
    alignas(16) std::uint16_t limit16[max_padded];
    // The rounded logarithms again, 0 for entries 0 and 1 and the padding:
    // the test sums them over the primes a candidate matches.
    alignas(16) std::uint16_t logp16[max_padded];
    // The current polynomial's roots as positions i = x + M in the interval
    // (no_root for A's primes), and 2 B_l / A mod p for each l, which moves
    // them to the next B.
    alignas(16) std::uint16_t root1[max_padded];
    alignas(16) std::uint16_t root2[max_padded];
    // (Each below p < 2^14, in 16-bit words as the roots, for the lanes.)
    alignas(32) std::uint16_t delta[max_a_primes][max_padded];
    // The interval, and a spare block whose first byte takes the hits
    // that fall past it (sieve.hpp).
    alignas(64) std::uint8_t sieve[max_interval + 64];
    std::uint16_t sieve_steps[max_primes];     // floor(length / p) (sieve.hpp)
    std::uint16_t candidates[max_candidates];  // positions, for the test
    relation relations[max_relations];
    std::uint16_t factor_pool[max_factor_pool];
    row rows[max_rows];
    // Large prime -> index of its first partial relation; 0 marks a free slot.
    std::uint32_t hash_key[1 << table_bits];
    std::int32_t hash_value[1 << table_bits];
    // The low words of the values y of the relations kept, ored with 1 (0
    // marks a free slot): polynomials of two A that share most of their
    // primes can give the same value twice.
    std::uint64_t seen[1 << table_bits];
    u128 used_a[max_polynomial_a];
    // The matrix, transposed: one bit string over the rows for each prime.
    std::uint64_t matrix[max_primes][row_words];
    // Per row: bit j says that row takes part in dependency j.
    std::uint64_t dependency[max_rows];
    std::uint32_t exponent[max_primes];
};

inline constexpr std::size_t workspace_bytes = sizeof(workspace);
static_assert(workspace_bytes <= std::size_t{600} * 1024, "the bound siqs.hpp states");

// Enough slots that every thread of a full machine usually finds one.
inline constexpr int workspace_slots = 16;

// Claims a free slot of the pool for the caller's lifetime; waits
// (yielding) while all are taken.
class workspace_claim {
public:
    workspace_claim();
    ~workspace_claim();
    workspace_claim(const workspace_claim&) = delete;
    workspace_claim& operator=(const workspace_claim&) = delete;
    workspace& get() { return *space_; }

private:
    workspace* space_;
    int slot_;
};

}  // namespace fenjie::siqs
