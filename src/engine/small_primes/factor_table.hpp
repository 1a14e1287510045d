// Small numbers by table: for every odd n below table_limit = 2^20, its
// smallest prime factor p and the smallest prime factor of n / p, as
// indices into trial_primes.
//
// A composite odd n < 2^20 has a prime factor below 2^10, and the odd primes
// below 2^10 are the first 171 entries of trial_primes, so one byte holds
// either answer (prime_mark for a prime, one_mark for 1).  Factorising then
// costs one lookup per two factors and one exact division per factor,
// where trial division would try every prime up to the square root of the
// largest but one.  Two factors to a lookup halve the chain of dependent
// loads through which a number's factors come (bench/compare, workload
// all).  The table is 1 MiB of static storage, filled a piece at a time
// as numbers come (table_for), and constant where filled.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "contract.hpp"
#include "small_primes/trial_division.hpp"

namespace fenjie {

inline constexpr std::uint64_t table_limit = std::uint64_t{1} << 20;

namespace detail {

inline constexpr std::uint8_t prime_mark = 0xff;
inline constexpr std::uint8_t one_mark = 0xfe;
static_assert(trial_primes[170].p == 1021 && trial_primes[171].p > 1024,
              "the odd primes below 2^10 are the first 171 trial primes");

// Entry k, for odd n = 2k + 1: in the low byte, the index of n's smallest
// prime factor p (or a mark); in the high byte, that of n / p (one_mark
// when n is a prime or 1).
struct factor_table {
    std::uint16_t entry[table_limit / 2];
};

inline constexpr std::uint16_t prime_entry = prime_mark | one_mark << 8;

// The table is filled in pieces of piece_entries entries (8 KiB, 8,192
// numbers), in ascending order, one piece by each call that finds the
// number it asks about past the pieces filled: so a run that factorises a
// handful of small numbers fills a few pieces (8 KiB each) rather than
// the whole table and the 256 pages the system must supply for it, most
// of what a short run would cost
// (`hyperfine -N --warmup 20 'taskset -c 3 ./build/fenjie 30'`),
// and one that factorises many fills it within its first 128 small
// numbers, as it did at once before.  A number past the filled pieces,
// meanwhile, goes to trial division (factor_by_trial_division).
inline constexpr std::uint32_t table_entries = table_limit / 2;
inline constexpr std::uint32_t piece_entries = std::uint32_t{1} << 12;
static_assert(table_entries % piece_entries == 0);

// Precondition: the pieces below `first` (an entry, a multiple of
// piece_entries) filled.  Fills the piece from entry `first`.
//
// The primes in descending order, each writing over what larger ones
// wrote, so that the smallest comes last.  When p writes n = p * c
// (c >= p odd, taken in ascending order), c's entry is already final if
// n's smallest prime is p: c < n, and c either lies in an earlier piece,
// filled, or in this one, where c has no prime factor below p, so every
// prime that divides c has written it before, or (p itself) has just done
// so.  If n has a smaller prime, a later one writes n again.
inline void fill_piece(factor_table& t, std::uint32_t first) {
    FENJIE_EXPECTS(first % piece_entries == 0 && first < table_entries);
    const std::uint32_t end_entry = first + piece_entries;
    std::fill(t.entry + first, t.entry + end_entry, prime_entry);
    if (first == 0) t.entry[0] = one_mark | one_mark << 8;
    // The odd numbers of the piece, 2 first + 1 <= n < 2 end_entry + 1.
    const std::uint64_t lo = 2 * std::uint64_t{first} + 1, hi = 2 * std::uint64_t{end_entry} + 1;
    std::size_t end = 0;
    while (trial_primes[end].square < hi) ++end;
    for (std::size_t i = end; i-- > 0;) {
        const std::uint64_t p = trial_primes[i].p;
        // The least odd c >= p with p c >= lo.
        std::uint64_t c = std::max(p, (lo + p - 1) / p) | 1;
        for (std::uint64_t n = p * c; n < hi; n += 2 * p, c += 2)
            t.entry[n / 2] = static_cast<std::uint16_t>(i | (t.entry[c / 2] & 0xffu) << 8);
    }
}

// The table and how much of it is filled.  Entries below `filled` are
// final; only the thread that holds `filling` writes the rest.  A thread
// that reads `filled` (acquire) sees the entries below it as their
// writer left them; a thread that takes `filling` (acquire) sees every
// earlier piece, the one that last let it go having released it after
// its piece.  Zero, in static storage: pages never filled are never
// touched.
struct lazy_factor_table {
    factor_table table;
    std::atomic<std::uint32_t> filled{0};
    std::atomic_flag filling;
};
constinit inline lazy_factor_table lazy_table{};

// Fills the next piece unless another thread is filling one or the whole
// table is filled; then the table if entry e is filled, else null.  Out
// of line: it runs 128 times in a process at most.
[[gnu::noinline]] inline const factor_table* fill_next_piece(std::uint32_t e) {
    if (lazy_table.filling.test_and_set(std::memory_order_acquire)) return nullptr;
    std::uint32_t filled = lazy_table.filled.load(std::memory_order_relaxed);
    if (filled < table_entries) {
        fill_piece(lazy_table.table, filled);
        filled += piece_entries;
        lazy_table.filled.store(filled, std::memory_order_release);
    }
    lazy_table.filling.clear(std::memory_order_release);
    return e < filled ? &lazy_table.table : nullptr;
}

// Precondition: n < table_limit.  The table, if every entry up to n's is
// filled (after filling one more piece, when none was and no other thread
// is filling one), else null.  Every rest the walk of n looks up is below
// n, so its entry is filled too.
inline const factor_table* table_for(std::uint64_t n) {
    const std::uint32_t e = static_cast<std::uint32_t>(n / 2);
    if (e < lazy_table.filled.load(std::memory_order_acquire)) return &lazy_table.table;
    return fill_next_piece(e);
}

// Precondition: n odd, n < table_limit; out with room for n's factors.
// The prime factors of n, ascending, by trial division, for a number the
// table does not reach yet; returns how many.  Below 2^20 the primes to
// 2^10 settle n (trial_divide).
[[gnu::noinline]] inline int factor_by_trial_division(std::uint64_t n, std::uint64_t* out) {
    int count = 0;
    std::size_t i = 0;
    trial_divide(n, i, trial_count, [&](std::uint64_t p) { out[count++] = p; });
    if (n > 1) out[count++] = n;
    return count;
}

// What the walk does with n for each value of a byte of an entry: the
// factor it stores is p | (n & n_mask), how many factors that counts, and
// what n becomes, n * inverse.  For a prime's index: p, 0, 1 and p^-1 mod
// 2^64 (so that n * inverse is n / p); for prime_mark: 0, all ones, 1 and
// 0 (the factor is n itself, and n becomes 0, whose entry is that of 1);
// for one_mark: nothing counted, and n becomes 0.
struct table_step {
    std::uint64_t p;
    std::uint64_t n_mask;
    std::uint64_t counted;
    std::uint64_t inverse;
};
struct table_steps {
    table_step of[256];
};
constexpr table_steps make_table_steps() {
    table_steps t{};
    for (std::size_t i = 0; trial_primes[i].p < 1024; ++i)
        t.of[i] = {trial_primes[i].p, 0, 1, trial_primes[i].inverse};
    t.of[prime_mark] = {0, ~std::uint64_t{0}, 1, 0};
    t.of[one_mark] = {0, 0, 0, 0};
    return t;
}
inline constexpr table_steps steps = make_table_steps();

// Precondition: n odd (or 0), n < table_limit.  One step of the walk, two
// factors: stores n's smallest prime factor at out[count] and counts it
// unless n is 0 or 1, divides it out, and does the same for the rest, as
// n's entry tells; n ends as the rest after both, or 0 once it was a prime
// or 1.
[[gnu::always_inline]] inline void walk_step(const factor_table& t, std::uint64_t& n,
                                             std::uint64_t* out, int& count) {
    FENJIE_EXPECTS((n % 2 == 1 || n == 0) && n < table_limit);
    const std::uint16_t e = t.entry[n / 2];
    for (const table_step* s : {&steps.of[e & 0xff], &steps.of[e >> 8]}) {
        out[count] = s->p | (n & s->n_mask);
        count += static_cast<int>(s->counted);
        n *= s->inverse;
    }
}

// Precondition: as walk_step's, out with room for n's factors and one more.
// The walk's steps past the unbranched ones, for the few numbers with more
// factors: out of line, so that the common path saves no registers for it.
[[gnu::noinline]] inline int factor_by_table_rest(const factor_table& t, std::uint64_t n,
                                                  std::uint64_t* out, int count) {
    while (n > 1) walk_step(t, n, out, count);
    return count;
}

}  // namespace detail

// How many steps of the table walk take no branch: every odd n below
// table_limit with at most twice this many prime factors (nearly all of
// them) needs no other.
inline constexpr int table_steps_unbranched = 2;

// Precondition: n odd, n < table_limit; out has room for one more value
// than n has prime factors (at most 20 in all).  Stores the prime factors
// of n in out, ascending, as often as each divides n, and returns how many
// there are (0 for n = 1).
//
// The first table_steps_unbranched steps are the same instructions
// whatever n is: each factor is stored at out[count] but counted only
// while n > 1, and a prime or 1 sends n to 0, where the walk stays.  A
// walk that branched on each factor would end after a number of steps
// that changes from one n to the next, a branch the processor
// mispredicts; each time it does, the work it had begun on the next
// numbers is lost.  Without the branch, consecutive numbers overlap
// (bench/compare, workload all), as long as the answer's writer does not
// branch on the count either (console.hpp, small_factors).  A number with
// more factors finishes in the loop after, kept out of line.  Every store
// is at out[count] with count at most the number of factors, so within
// the room promised.
//
// Where the table does not reach n yet (table_for), trial division gives
// the same factors.
inline int factor_by_table(std::uint64_t n, std::uint64_t* out) {
    const detail::factor_table* table = detail::table_for(n);
    if (table == nullptr) [[unlikely]]
        return detail::factor_by_trial_division(n, out);
    const detail::factor_table& t = *table;
    int count = 0;
    for (int k = 0; k < table_steps_unbranched; ++k) detail::walk_step(t, n, out, count);
    return n > 1 ? detail::factor_by_table_rest(t, n, out, count) : count;
}

// Precondition: n odd, 1 < n < table_limit.  Returns whether n is prime.
inline bool is_prime_by_table(std::uint64_t n) {
    const detail::factor_table* t = detail::table_for(n);
    if (t == nullptr) [[unlikely]] {
        std::uint64_t factors[20];
        return detail::factor_by_trial_division(n, factors) == 1;
    }
    return (t->entry[n / 2] & 0xff) == detail::prime_mark;
}

}  // namespace fenjie
