// The quadratic sieve's driver: the multiplier, the factor base and the
// settings for n, then polynomials until the rows outnumber the primes,
// then the sets of rows whose product is a square, tried one by one.
#include "siqs/siqs.hpp"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "contract.hpp"
#include "lanes/avx2.hpp"
#include "siqs/factor_base.hpp"
#include "siqs/linear_algebra.hpp"
#include "siqs/multiplier.hpp"
#include "siqs/parameters.hpp"
#include "siqs/polynomial.hpp"
#include "siqs/relations.hpp"
#include "siqs/sieve.hpp"
#include "siqs/square_root.hpp"
#include "siqs/workspace.hpp"

namespace fenjie::siqs {

namespace {

workspace pool[workspace_slots];
std::atomic<bool> taken[workspace_slots];

int bit_length(u128 n) {
    const std::uint64_t hi = static_cast<std::uint64_t>(n >> 64);
    return hi != 0 ? 128 - __builtin_clzll(hi)
                   : 64 - __builtin_clzll(static_cast<std::uint64_t>(n));
}

double to_double(u128 n) {
    return static_cast<double>(static_cast<std::uint64_t>(n >> 64)) * 18446744073709551616.0 +
           static_cast<double>(static_cast<std::uint64_t>(n));
}

}  // namespace

workspace_claim::workspace_claim() {
    for (;;) {
        for (int i = 0; i < workspace_slots; ++i)
            if (!taken[i].load(std::memory_order_relaxed) &&
                !taken[i].exchange(true, std::memory_order_acquire)) {
                slot_ = i;
                space_ = &pool[i];
                return;
            }
        std::this_thread::yield();
    }
}

workspace_claim::~workspace_claim() { taken[slot_].store(false, std::memory_order_release); }

u128 split(u128 n) {
    FENJIE_EXPECTS((n & 1) == 1);
    FENJIE_EXPECTS(n >> 64 != 0);
    workspace_claim claim;
    workspace& w = claim.get();

    const int bits = bit_length(n);
    const parameters settings = parameters_for(bits);
    problem pr{};
    pr.n = n;
    pr.k = choose_multiplier(n);
    pr.kn_low = n * pr.k;
    pr.lanes = avx2::sieve_in_use();
    pr.size = build_factor_base(w, n, pr.k, settings.primes + 2);
    pr.half = settings.half_interval;
    // The primes below the row's small_limit are not sieved (the small
    // prime variation): they cost the sieve the most passes for the least
    // they add.  The sieve's threshold is lower by the row's allowance, and
    // a candidate must then pass the full threshold with the small primes
    // counted (relations.hpp), which turns most of the extra ones away for
    // far less than their test.  A's primes are drawn from 40 up, as before
    // the variation, whatever the limit.
    const std::uint32_t small_limit = static_cast<std::uint32_t>(settings.small_limit);
    pr.sieve_start = 2;
    while (pr.sieve_start < pr.size && w.prime[pr.sieve_start] < small_limit) ++pr.sieve_start;
    pr.small_blocks = (pr.sieve_start + 7) / 8;
    set_sieve_steps(w, pr);
    int a_start = 2;
    while (a_start < pr.size && w.prime[a_start] < 40) ++a_start;
    const double pmax = w.prime[pr.size - 1];
    pr.large_bound = static_cast<std::uint64_t>(pmax) *
                     static_cast<std::uint64_t>(settings.large_prime_multiple);
    const double log2_kn = std::log2(to_double(n)) + std::log2(static_cast<double>(pr.k));
    pr.log2_target_a = 0.5 * (log2_kn + 1) - std::log2(static_cast<double>(pr.half));
    // A's primes: about 8.5 bits each (more of them make more B for each A,
    // fewer leave more of the factor base to sieve with; 8 to 8.5 were a
    // little faster than 9 at 96 and 112 bits, and alike at 128;
    // bench/siqs), fewer bits where the factor base is small: at most a
    // third of its largest prime.
    {
        const double log2_pmax = std::log2(pmax);
        double q_bits = 8.5;
        if (q_bits > log2_pmax - 1.6) q_bits = log2_pmax - 1.6;
        int s = static_cast<int>(std::ceil(pr.log2_target_a / q_bits));
        if (s < 2) s = 2;
        if (s > max_a_primes) s = max_a_primes;
        pr.s = s;
        const double per = pr.log2_target_a / s;
        const double low = std::exp2(per - 0.5), high = std::exp2(per + 0.5);
        pr.q_low = a_start;
        while (pr.q_low < pr.size && w.prime[pr.q_low] < low) ++pr.q_low;
        pr.q_high = pr.q_low;
        while (pr.q_high < pr.size && w.prime[pr.q_high] < high) ++pr.q_high;
        if (pr.q_high - pr.q_low < 2 * s) {
            pr.q_high = pr.q_low + 2 * s < pr.size ? pr.q_low + 2 * s : pr.size;
            pr.q_low = pr.q_high - 2 * s > a_start ? pr.q_high - 2 * s : a_start;
            // s - 1 draws from the range, which may hold k's (at most two)
            // primes: s + 1 entries are enough for the draws to end.
            if (pr.q_high - pr.q_low < s + 1) return 0;
        }
    }
    pr.large_bits = 64 - __builtin_clzll(pr.large_bound);
    pr.random = static_cast<std::uint64_t>(n) ^ 0x9E3779B97F4A7C15ull;
    if (pr.random == 0) pr.random = 1;

    const double log2_q_max = std::log2(static_cast<double>(pr.half)) + 0.5 * (log2_kn - 1);
    const double threshold = log2_q_max - settings.threshold_slack * std::log2(pmax);
    double sieve_threshold = threshold - settings.allowance;
    if (sieve_threshold < 1) sieve_threshold = 1;
    if (sieve_threshold > 127) sieve_threshold = 127;
    const std::uint8_t start = static_cast<std::uint8_t>(128 - std::lround(sieve_threshold));
    // A candidate's byte plus its small primes' logarithms must reach this
    // (small_prime_bits): 128 plus what the sieve's threshold forgave.
    pr.full_threshold = static_cast<int>(std::lround(128 + threshold - sieve_threshold));

    collection c{};
    pr.relation_cap = pr.size + excess_rows + partials_per_prime * pr.size;
    FENJIE_EXPECTS(pr.relation_cap <= max_relations);
    pr.table_bits = 1;
    while ((1 << pr.table_bits) < 2 * pr.relation_cap) ++pr.table_bits;
    FENJIE_EXPECTS(pr.table_bits <= table_bits);
    const std::size_t slots = std::size_t{1} << pr.table_bits;
    std::memset(w.hash_key, 0, sizeof w.hash_key[0] * slots);
    std::memset(w.seen, 0, sizeof w.seen[0] * slots);
    // Rows beyond the primes: each gives a set of rows whose product is a
    // square, which splits a product of two primes with probability 1/2;
    // should all the sets fail, more rows are collected, up to the
    // workspace's capacity.
    int target = pr.size + first_excess_rows;
    polynomial poly{};
    const two_word::montgomery2 m(n);
    for (;;) {
        while (c.rows < target) {
            if (poly.a == 0 || !has_next_polynomial(pr, poly)) {
                poly.a = 0;
                if (!first_polynomial(w, pr, poly)) return 0;
            } else {
                next_polynomial(w, pr, poly);
            }
            sieve_polynomial(w, pr, start);
            const int found = gather_candidates(w, pr, w.candidates, max_candidates);
            for (int k = 0; k < found; ++k) {
                const std::uint32_t i = w.candidates[k];
                // A candidate's byte plus its small primes' logarithms must
                // reach the full threshold.
                const int logs = w.sieve[i] + small_prime_bits(w, pr, i);
                if (logs >= pr.full_threshold) try_candidate(w, pr, poly, c, i, logs - start);
            }
        }
        const int sets = find_dependencies(w, pr, c);
        for (int set = 0; set < sets; ++set) {
            const u128 d = divisor_from_set(w, pr, c, set, m);
            if (d != 0) return d;
        }
        if (target >= max_rows) return 0;
        target = target + 16 < max_rows ? target + 16 : max_rows;
    }
}

}  // namespace fenjie::siqs
