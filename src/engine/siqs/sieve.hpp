// The sieve over one polynomial: each byte of the interval starts at
// 128 - threshold and gains log2 p at every position where p divides Q(x);
// positions whose byte reaches 128 are the candidates, found 64 bytes at
// a time by their top bits.
//
// The bytes cannot wrap: a position gains at most log2 |Q(x)| < 100 in all
// (its primes, counted once each, multiply to at most |Q(x)| < 2^100), and
// starts below 128, so it stays below 228.  The smallest primes (below
// `sieve_start`) are not sieved: they add little and cost the most passes;
// the threshold allows for them, and the candidates' first test counts
// them (relations.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "contract.hpp"
#include "lanes/avx2.hpp"
#include "siqs/polynomial.hpp"
#include "siqs/workspace.hpp"

namespace fenjie::siqs {

// The whole steps of each prime over the interval: floor(length / p),
// set once for n (siqs.cpp).  Each root r < p has that many hits below
// length for certain, r + (steps - 1) p < steps p <= length, and at most
// one more, at r + steps p.  Every prime is below the interval's length
// (the table's factor bases end near 2,000 where the interval is 8 KB
// and near 7,000 at the top, where it is 16 KB), so that a root below p
// lies in the interval and a root at or past its end means no_root.
inline void set_sieve_steps(workspace& w, const problem& pr) {
    const std::uint32_t length = 2 * static_cast<std::uint32_t>(pr.half);
    for (int j = 2; j < pr.size; ++j) {
        FENJIE_EXPECTS(w.prime[j] < length);
        w.sieve_steps[j] = static_cast<std::uint16_t>(length / w.prime[j]);
    }
}

inline void sieve_polynomial(workspace& w, const problem& pr, std::uint8_t start) {
    const std::uint32_t length = 2 * static_cast<std::uint32_t>(pr.half);
    FENJIE_EXPECTS(length <= max_interval);
    std::uint8_t* s = w.sieve;
    std::memset(s, start, length);
    // Each prime's sure hits in a loop of its whole steps, both roots in
    // one pass, and its last possible hit at each root without a branch:
    // a hit that falls past the interval goes to the spare byte at
    // s[length], which nothing reads.  The loops' counts change only
    // slowly from one prime to the next, so that their exits are
    // predicted, where a test of each root's last hit is a coin's toss.
    for (int j = pr.sieve_start; j < pr.size; ++j) {
        const std::uint32_t r1 = w.root1[j], r2 = w.root2[j];
        // A's primes have no root (no_root, beyond the interval).
        static_assert(no_root >= max_interval);
        if (r1 >= length) continue;
        const std::uint32_t p = w.prime[j];
        const std::uint8_t lp = w.logp[j];
        const std::uint32_t steps = w.sieve_steps[j];
        const std::size_t step = p, span = std::size_t{steps} * step;
        if (r1 == r2) {  // p divides k: one root
            for (std::size_t at = r1; at < r1 + span; at += step)
                s[at] = static_cast<std::uint8_t>(s[at] + lp);
            const std::size_t last = r1 + span < length ? r1 + span : length;
            s[last] = static_cast<std::uint8_t>(s[last] + lp);
            continue;
        }
        // Four steps at once while they last, from a pointer at each root,
        // so that p, 2p and 3p are offsets of the addresses rather than sums
        // of their own.
        std::size_t at = r1, bt = r2;
        const std::size_t four_end = r1 + span / (4 * step) * (4 * step);
        for (; at < four_end; at += 4 * step, bt += 4 * step) {
            std::uint8_t* const pa = s + at;
            std::uint8_t* const pb = s + bt;
            pa[0] = static_cast<std::uint8_t>(pa[0] + lp);
            pb[0] = static_cast<std::uint8_t>(pb[0] + lp);
            pa[step] = static_cast<std::uint8_t>(pa[step] + lp);
            pb[step] = static_cast<std::uint8_t>(pb[step] + lp);
            pa[2 * step] = static_cast<std::uint8_t>(pa[2 * step] + lp);
            pb[2 * step] = static_cast<std::uint8_t>(pb[2 * step] + lp);
            pa[3 * step] = static_cast<std::uint8_t>(pa[3 * step] + lp);
            pb[3 * step] = static_cast<std::uint8_t>(pb[3 * step] + lp);
        }
        for (; at < r1 + span; at += step, bt += step) {
            s[at] = static_cast<std::uint8_t>(s[at] + lp);
            s[bt] = static_cast<std::uint8_t>(s[bt] + lp);
        }
        const std::size_t last1 = at < length ? at : length, last2 = bt < length ? bt : length;
        s[last1] = static_cast<std::uint8_t>(s[last1] + lp);
        s[last2] = static_cast<std::uint8_t>(s[last2] + lp);
    }
}

// Writes the positions i whose byte reached 128, in order, at most
// `capacity` of them (more are dropped: a relation lost, nothing wrong),
// to out; returns how many.  64 bytes are ored and tested at once (the
// interval's length is a multiple of 64), and only a block with a
// candidate is looked at word by word; the AVX2 lanes find the same
// positions (lanes/avx2.hpp).
inline int gather_candidates(const workspace& w, const problem& pr, std::uint16_t* out,
                             int capacity) {
    const std::uint32_t length = 2 * static_cast<std::uint32_t>(pr.half);
    FENJIE_EXPECTS(length % 64 == 0 && length <= max_interval);
    if (pr.lanes) return avx2::siqs_scan(w.sieve, length, out, capacity);
    constexpr std::uint64_t tops = 0x8080808080808080ull;
    const auto load = [&](std::uint32_t at) {
        std::uint64_t word;
        std::memcpy(&word, w.sieve + at, sizeof word);
        return word;
    };
    int count = 0;
    for (std::uint32_t block = 0; block < length; block += 64) {
        const std::uint64_t any =
            ((load(block) | load(block + 8)) | (load(block + 16) | load(block + 24))) |
            ((load(block + 32) | load(block + 40)) | (load(block + 48) | load(block + 56)));
        if ((any & tops) == 0) continue;
        for (std::uint32_t k = 0; k < 64; k += 8)
            for (std::uint64_t word = load(block + k) & tops; word != 0; word &= word - 1) {
                if (count == capacity) return count;
                out[count++] = static_cast<std::uint16_t>(
                    block + k + static_cast<std::uint32_t>(__builtin_ctzll(word) >> 3));
            }
    }
    return count;
}

}  // namespace fenjie::siqs
