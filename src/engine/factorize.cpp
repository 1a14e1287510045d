// The engine's driver: the order of the methods, and the sorting.
#include <fenjie/factorize.hpp>

#include <bit>

#include "factorize_parts.hpp"
#include "lanes/avx2.hpp"
#include "lanes/ifma.hpp"
#include "primality/primality.hpp"
#include "small_primes/factor_table.hpp"
#include "small_primes/trial_division.hpp"
#include "split/perfect_power.hpp"
#include "split/split.hpp"

namespace fenjie {
namespace {

void push(factorization& f, std::uint64_t p) { f.prime[f.count++] = p; }

constexpr std::uint64_t trial_square = trial_bound * trial_bound;

// How many trial primes go before a rest n is tested for primality.  Below
// trial_bound^2 trial division alone settles n: all of them.  Above, a
// prime rest skips the rest of the table, and a composite one goes on
// through it; so the primes worth trying first are those more likely to
// spare the test than to cost as much as it, and the dearer the test, the
// more.  Chosen on random 63-bit numbers and on primes of every size
// (bench/engine_bench uniform_63, bench/compare --sweep): the odd primes to
// 59 (16) below 2^46; above, where Baillie-PSW costs most, those to 727
// (128), which gain random numbers more than they cost primes (256 cost
// primes much more and gained little).  Primes of 41 to 45 bits, where the
// test costs least, keep the 16.
constexpr std::uint64_t more_trial_from = std::uint64_t{1} << 46;
constexpr std::size_t early_count(std::uint64_t n) {
    if (n < trial_square) return trial_count;
    return n < more_trial_from ? 16 : 128;
}
static_assert(16 % trial_group == 0 && 128 % trial_group == 0);
static_assert(trial_primes[15].p == 59 && trial_primes[127].p == 727);

// trial_divide(n, i, end, push), with the same precondition and result,
// passing over the groups of eight primes that divide nothing in the lanes
// where they are in use (i and end are then multiples of 8, as every
// caller's are): the IFMA lanes' 64-bit products, or the AVX2 lanes'
// doubles, which beat the scalar groups on random 63-bit numbers and on
// primes (bench/compare uniform prime, FENJIE_CPU=avx2 against generic).
template <typename Push>
bool trial_divide_fast(std::uint64_t& n, std::size_t& i, std::size_t end, Push push) {
    if (i % 8 != 0 || end % 8 != 0) return trial_divide(n, i, end, push);
    if (ifma::in_use()) {
        for (;;) {
            i = ifma::trial_scan(n, i, end);
            if (i == end) return false;
            if (trial_divide(n, i, i + 8, push)) return true;
        }
    }
    if (!avx2::in_use()) return trial_divide(n, i, end, push);
    for (;;) {
        i = avx2::trial_scan(n, i, end);
        if (i == end) return false;
        if (trial_divide(n, i, i + 8, push)) return true;
    }
}

// Precondition: n odd, n has no prime factor below trial_bound, n > 1.
// Returns whether n is prime.  Below trial_bound^2 such an n is prime: a
// composite would have a prime factor at most its square root.
bool is_prime_rough(std::uint64_t n) { return n < trial_square || prime_test(n); }

}  // namespace

// Precondition: n > 1 odd composite, no prime factor below trial_bound.
// Appends the prime factors of n to f, in no particular order; or, for
// each part that `later` takes (factorize_parts.hpp), the part to later
// instead of its factors.
void factor_composite(std::uint64_t n, factorization& f, deferred_parts* later) {
    // Parts still to be split, each composite.  Every part pushed here is a
    // proper divisor of n with at least two prime factors, and the parts
    // multiply to a divisor of n, so there are fewer than max_factors.
    std::uint64_t pending[max_factors];
    int top = 0;
    pending[top++] = n;
    while (top > 0) {
        const std::uint64_t m = pending[--top];
        // Roots first: squares and cubes are the slowest case for split().
        std::uint64_t root = may_be_power(m, 2) ? exact_root(m, 2) : 0;
        int times = 2;
        if (root == 0) {
            root = may_be_power(m, 3) ? exact_root(m, 3) : 0;
            times = 3;
        }
        if (root != 0) {
            const bool prime = is_prime_rough(root);
            for (int i = 0; i < times; ++i) {
                if (prime)
                    push(f, root);
                else
                    pending[top++] = root;
            }
            continue;
        }
        if (later != nullptr && later->take(m)) continue;
        const std::uint64_t d = split(m);
        for (const std::uint64_t part : {d, m / d}) {
            if (is_prime_rough(part))
                push(f, part);
            else
                pending[top++] = part;
        }
    }
}

void factor_rest(std::uint64_t n, factorization& f) {
    if (is_prime_rough(n))
        push(f, n);
    else
        factor_composite(n, f, nullptr);
}

void sort_ascending(factorization& f) {
    for (int i = 1; i < f.count; ++i) {  // insertion sort: at most 63 items
        const std::uint64_t v = f.prime[i];
        int j = i;
        for (; j > 0 && f.prime[j - 1] > v; --j) f.prime[j] = f.prime[j - 1];
        f.prime[j] = v;
    }
}

namespace {

// For the rare n with more than eight factors of 2.
[[gnu::noinline]] void more_twos(factorization& f, int twos) {
    for (int i = 8; i < twos; ++i) f.prime[i] = 2;
}

// Precondition: n < table_limit.  The factors of 2, then the table's.  The
// first eight 2s are stored whatever n is, so that no branch depends on
// how many there are, nor (factor_by_table) on how many odd factors: for
// numbers like these one after another, mispredicted branches, not the
// work, would take most of the time.
[[gnu::always_inline]] inline factorization factorize_small(std::uint64_t n) {
    // Only prime[0..count) holds factors; zeroing the whole array cost
    // more than factorising a small n.
    factorization f;
    f.count = 0;
    if (n < 2) return f;
    const int twos = std::countr_zero(n);
    for (int i = 0; i < 8; ++i) f.prime[i] = 2;
    if (twos > 8) more_twos(f, twos);
    // n < 2^20 has at most 19 prime factors: room for factor_by_table's
    // stores.
    f.count = twos + factor_by_table(n >> twos, f.prime + twos);
    return f;  // smallest factor first: ascending
}

// Precondition: n >= table_limit.  factorize_parts for the large numbers.
// Every return is of the one f, so that it is built in the caller's place
// rather than copied there.
factorization factorize_large(std::uint64_t n, deferred_parts* later, std::uint64_t known_composite,
                              std::uint64_t known_prime, std::uint64_t known_rest) {
    factorization f;
    f.count = 0;
    const int twos = std::countr_zero(n);
    for (int i = 0; i < twos; ++i) push(f, 2);
    n >>= twos;

    auto push_f = [&f](std::uint64_t p) { push(f, p); };
    if (n < table_limit) {
        // Through a buffer of its own: the walk stores one value past the
        // factors, for which f may have no room (3 * 2^62 fills it).
        std::uint64_t odd[20];
        const int k = factor_by_table(n, odd);
        for (int j = 0; j < k; ++j) push(f, odd[j]);
        return f;  // smallest factor first: ascending
    }
    std::size_t i = 0;
    // Trial division alone finishes every n below trial_bound^2; for a
    // larger n the early primes come first, then the primality test.  Both
    // passes go through the lanes where there are lanes: eight primes to an
    // instruction beat four scalar products a group on primes and on random
    // numbers alike (bench/compare, primes and uniform).  Where the rest
    // after the early primes is known (first_tested_rest, found by the
    // batch), their factors are those of n / rest, a small number whose
    // trial division settles in a few groups: one division instead of the
    // early primes' pass over n.
    bool done = false;
    if (known_rest != 0) {
        FENJIE_EXPECTS(n % known_rest == 0 && known_rest >= trial_square);
        std::uint64_t small = n / known_rest;
        std::size_t j = 0;
        trial_divide(small, j, early_count(n), push_f);
        if (small > 1) push(f, small);
        i = early_count(n);
        n = known_rest;
    } else {
        done = trial_divide_fast(n, i, early_count(n), push_f);
    }
    // The value the primality test found composite, if it ran (or that was
    // known to be), 0 if not.
    std::uint64_t composite = 0;
    if (!done && n >= trial_square) {
        if (n == known_prime || (n != known_composite && prime_test(n))) {
            push(f, n);
            return f;  // every earlier factor is below n: already ascending
        }
        composite = n;
    }
    if (!done) done = trial_divide_fast(n, i, trial_count, push_f);
    if (done) {  // the rest is 1 or a prime above every factor found
        if (n > 1) push(f, n);
        return f;
    }
    // n > 1 now has no prime factor below trial_bound (so it is prime if it
    // dropped below trial_bound^2).  When the rest of the table found
    // nothing, n is the number already tested: about half of all
    // composites, which need not pay for the test twice.
    if (n != composite && is_prime_rough(n))
        push(f, n);
    else
        factor_composite(n, f, later);
    sort_ascending(f);
    return f;
}

}  // namespace

factorization factorize_parts(std::uint64_t n, deferred_parts* later, std::uint64_t known_composite,
                              std::uint64_t known_prime, std::uint64_t known_rest) {
    return n < table_limit ? factorize_small(n)
                           : factorize_large(n, later, known_composite, known_prime, known_rest);
}

// The steps of factorize_large up to its first primality test.
std::uint64_t first_tested_rest(std::uint64_t n) {
    if (n < table_limit) return 0;
    n >>= std::countr_zero(n);
    // Below trial_bound^2 trial division alone settles n, with no test to
    // find beforehand; a pass here would only be done twice.
    if (n < trial_square) return 0;
    std::size_t i = 0;
    if (trial_divide_fast(n, i, early_count(n), [](std::uint64_t) {})) return 0;
    return n >= trial_square ? n : 0;
}

// The same choice as factorize_parts, made here rather than by calling it:
// through it, g++ inlines factorize_large into factorize too, and the
// small numbers' path takes on the large one's stack frame.  Its entry at
// the start of a line of 64 bytes, where the processor fetches the small
// numbers' path whole: the same instructions took a little longer on
// every number to 10^6 in a build that put it in the middle of one
// (bench/compare all, Zen 3).
[[gnu::aligned(64)]] factorization factorize(std::uint64_t n) {
    return n < table_limit ? factorize_small(n) : factorize_large(n, nullptr, 0, 0, 0);
}

bool is_prime(std::uint64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    if (n < table_limit) return is_prime_by_table(n);
    // n > every trial prime here, so a trial prime that divides n proves it
    // composite.  Past the early primes, the primality test decides any n
    // above trial_bound^2; a smaller n is settled by the rest of the table.
    const std::size_t end = early_count(n);
    for (std::size_t i = 0; i < end; ++i) {
        if (trial_primes[i].square > n) return true;
        if (n * trial_primes[i].inverse <= trial_primes[i].limit) return false;
    }
    return n < trial_square || prime_test(n);
}

}  // namespace fenjie
