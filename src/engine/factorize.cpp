// The engine's driver: the order of the methods, and the sorting.
#include <fenjie/factorize.hpp>

#include <bit>

#include "ecm.hpp"
#include "factor_table.hpp"
#include "hart_one_line.hpp"
#include "pollard_rho.hpp"
#include "primality.hpp"
#include "trial_division.hpp"

namespace fenjie {
namespace {

void push(factorization& f, std::uint64_t p) { f.prime[f.count++] = p; }

constexpr std::uint64_t trial_square = trial_bound * trial_bound;

// How many trial primes go before a rest n is tested for primality.  Below
// trial_bound^2 trial division alone settles n: all of them.  Above, a
// prime rest skips the rest of the table, and a composite one goes on
// through it; so the primes worth trying first are those more likely to
// spare the test than to cost as much as it, and the dearer the test, the
// more.  Measured on random 63-bit numbers and on primes, in memory: the
// odd primes to 59 (16) below 2^46; above, where Baillie-PSW costs 450 to
// 650 ns, those to 727 (128): random numbers 4% faster than with 16, primes
// of 46 to 63 bits 7% slower; with 256, 4.5% and 17%.  Primes of 41 to 45
// bits, where the test costs least, keep the 16: the 112 more would cost
// them 12%.
constexpr std::uint64_t more_trial_from = std::uint64_t{1} << 46;
constexpr std::size_t early_count(std::uint64_t n) {
    if (n < trial_square) return trial_count;
    return n < more_trial_from ? 16 : 128;
}
static_assert(16 % trial_group == 0 && 128 % trial_group == 0);
static_assert(trial_primes[15].p == 59 && trial_primes[127].p == 727);

// Precondition: n odd, n has no prime factor below trial_bound, n > 1.
// Returns whether n is prime.  Below trial_bound^2 such an n is prime: a
// composite would have a prime factor at most its square root.
bool is_prime_rough(std::uint64_t n) { return n < trial_square || prime_test(n); }

// Precondition: n odd composite, no prime factor below trial_bound.
// Returns a divisor d, 1 < d < n.
//
// The smallest prime factor p of n is below sqrt(n), so the size of n
// bounds the work.  Which method, and which bounds, for each size comes
// from bench/methods, which times Hart's one-line method, rho and ECM with
// B1 = 15 to 250 (B2 = 50 B1) on balanced products of every size from 28
// to 63 bits.  Hart's method (hart_one_line.hpp) is cheapest up to 34
// bits: 1.02 us at 32 bits against 1.73 for rho with batches of 16 steps a
// gcd (pollard_rho.hpp) and 1.70 for the best curves; 1.65 against 1.98
// for the curves at 34.  Where its steps run out without a divisor, rho
// takes over.  Above 34 bits, ECM, whose best B1 grows with n: 25 to 38
// bits, 40 to 43, 50 to 46, 70 to 51 and 100 to 53 bits, each within a few
// per cent of the best of its sizes (at 40 bits, for example, 3.6 us
// against rho's 6.0).  Uniform random numbers, whose rests of these sizes
// are few, cost the same either way; a shorter trial division for such
// rests cost uniform numbers of 32 and 40 bits 14 to 40% more and was not
// kept.
//
// From 54 bits the settings were measured on two kinds of rest: the
// composite rests of random 63-bit numbers, whose smallest factor is often
// far below sqrt(n), and balanced products of two primes (the worst case
// for the size); each class takes a setting within a few per cent of the
// best for both.  At 63 bits, for example, (200, 10000) and (250, 12500)
// cost balanced products the same, and the first costs random rests 7%
// less.
//
// From 54 bits on, one cheap curve, (50, 2500), comes first: it finds the
// small factors that most such rests of random numbers have, for a
// fraction of a tuned curve.  That is a trade, measured in instructions
// over the whole factorisation: 6.8% less for random 63-bit numbers, 5%
// more for balanced products of 54 to 63 bits, which it rarely splits.  A
// short run of rho first instead cost random numbers 5% more.
// The 400 curves before rho takes over are many times the expected count
// (about 4 at 62 bits), so that fallback is for termination, not speed.
std::uint64_t split(std::uint64_t n) {
    const int bits = static_cast<int>(std::bit_width(n));
    constexpr int curves = 400;
    // Up to 60 bits, n < lazy_limit and the curves run on lazy forms; up to
    // 62, n < half_lazy_limit.
    using cheap = ecm_plan<50, 2500>;
    if (bits <= 34) {
        const std::uint64_t d = hart_one_line(n);
        return d != 1 ? d : pollard_brent<lazy_ops, 16>(n);
    }
    if (bits <= 38) return ecm_split<ecm_plan<25, 1250>, lazy_ops>(n, curves);
    if (bits <= 43) return ecm_split<ecm_plan<40, 2000>, lazy_ops>(n, curves);
    if (bits <= 46) return ecm_split<ecm_plan<50, 2500>, lazy_ops>(n, curves);
    if (bits <= 51) return ecm_split<ecm_plan<70, 3500>, lazy_ops>(n, curves);
    if (bits <= 53) return ecm_split<ecm_plan<100, 5000>, lazy_ops>(n, curves);
    if (bits <= 58) return ecm_split<ecm_plan<100, 5000>, lazy_ops, cheap>(n, curves);
    if (bits <= 60) return ecm_split<ecm_plan<150, 7000>, lazy_ops, cheap>(n, curves);
    if (bits <= 62) return ecm_split<ecm_plan<175, 8000>, half_lazy_ops, cheap>(n, curves);
    return ecm_split<ecm_plan<200, 10000>, exact_ops, cheap>(n, curves);
}

// The residues of k-th powers modulo m <= 64, as a bit mask.
constexpr std::uint64_t power_residues(std::uint64_t m, int k) {
    std::uint64_t mask = 0;
    for (std::uint64_t x = 0; x < m; ++x) {
        std::uint64_t r = 1;
        for (int i = 0; i < k; ++i) r = r * x % m;
        mask |= std::uint64_t{1} << r;
    }
    return mask;
}

// Whether n can be a k-th power (k = 2 or 3), judged by its residues: a
// power's residue modulo m is a power's residue, and few residues are.
// Squares: 12 of 64, 16 of 63, 6 of 11, 9 of 17; cubes: 9 of 63, 5 of 13,
// 7 of 19, 13 of 37.  About one non-square in 70 and one non-cube in 140
// passes, so the root's divisions are rarely paid.
bool may_be_power(std::uint64_t n, int k) {
    auto has = [n](std::uint64_t m, std::uint64_t mask) { return (mask >> (n % m)) & 1; };
    if (k == 2) {
        constexpr std::uint64_t m64 = power_residues(64, 2), m63 = power_residues(63, 2);
        constexpr std::uint64_t m11 = power_residues(11, 2), m17 = power_residues(17, 2);
        return has(64, m64) && has(63, m63) && has(11, m11) && has(17, m17);
    }
    constexpr std::uint64_t m63 = power_residues(63, 3), m13 = power_residues(13, 3);
    constexpr std::uint64_t m19 = power_residues(19, 3), m37 = power_residues(37, 3);
    return has(63, m63) && has(13, m13) && has(19, m19) && has(37, m37);
}

// floor(n^(1/k)) for k = 2 or 3, by Newton's iteration on integers: from
// any start x >= the root, x <- ((k-1)x + n / x^(k-1)) / k decreases
// strictly until it reaches the root (the step never undershoots, by the
// inequality of arithmetic and geometric means), so the first x that does
// not decrease is the root.  Returns the root if n is its k-th power, else
// 0.  Precondition: n >= 8.
std::uint64_t exact_root(std::uint64_t n, int k) {
    // Start: 2^ceil(bits/k) > n^(1/k); below 2^32 (k = 2) or 2^22 (k = 3),
    // so x^(k-1) cannot overflow.
    const int bits = static_cast<int>(std::bit_width(n));
    std::uint64_t x = std::uint64_t{1} << ((bits + k - 1) / k);
    const auto uk = static_cast<std::uint64_t>(k);
    for (;;) {
        const std::uint64_t power = k == 2 ? x : x * x;  // x^(k-1)
        const std::uint64_t next = ((uk - 1) * x + n / power) / uk;
        if (next >= x) break;
        x = next;
    }
    const std::uint64_t power = k == 2 ? x * x : x * x * x;
    return power == n ? x : 0;
}

// Precondition: n > 1 odd composite, no prime factor below trial_bound.
// Appends the prime factors of n to f, in no particular order.
void factor_composite(std::uint64_t n, factorization& f) {
    // Parts still to be split, each composite.  Every part pushed here is a
    // proper divisor of n with at least two prime factors, and the parts
    // multiply to a divisor of n, so there are fewer than max_factors.
    std::uint64_t pending[max_factors];
    int top = 0;
    pending[top++] = n;
    while (top > 0) {
        const std::uint64_t m = pending[--top];
        // A square or cube of a prime near the top of its range is the
        // slowest case for rho and ECM alike; a root costs a few divisions.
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
        const std::uint64_t d = split(m);
        for (const std::uint64_t part : {d, m / d}) {
            if (is_prime_rough(part))
                push(f, part);
            else
                pending[top++] = part;
        }
    }
}

void sort_ascending(factorization& f) {
    for (int i = 1; i < f.count; ++i) {  // insertion sort: at most 63 items
        const std::uint64_t v = f.prime[i];
        int j = i;
        for (; j > 0 && f.prime[j - 1] > v; --j) f.prime[j] = f.prime[j - 1];
        f.prime[j] = v;
    }
}

}  // namespace

factorization factorize(std::uint64_t n) {
    // Only prime[0..count) is written; zeroing the whole array cost more
    // than factorising a small n.
    factorization f;
    f.count = 0;
    if (n < 2) return f;

    const int twos = std::countr_zero(n);
    for (int i = 0; i < twos; ++i) push(f, 2);
    n >>= twos;

    auto push_f = [&f](std::uint64_t p) { push(f, p); };
    if (n < table_limit) {
        factor_by_table(n, push_f);
        return f;  // smallest factor first: ascending
    }
    std::size_t i = 0;
    // Trial division alone finishes every n below trial_bound^2; for a
    // larger n the early primes come first, then the primality test.
    bool done = trial_divide(n, i, early_count(n), push_f);
    // The value the primality test found composite, if it ran; 0 if not.
    std::uint64_t composite = 0;
    if (!done && n >= trial_square) {
        if (prime_test(n)) {
            push(f, n);
            return f;  // every earlier factor is below n: already ascending
        }
        composite = n;
    }
    if (!done) done = trial_divide(n, i, trial_count, push_f);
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
        factor_composite(n, f);
    sort_ascending(f);
    return f;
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
