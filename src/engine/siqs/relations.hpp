// A candidate's value divided by the factor base, and what is kept of it:
// a relation when nothing is left, a partial relation when one prime below
// the large-prime bound is left, nothing otherwise.
//
// A prime p outside A divides Q(x) exactly when x is one of its two roots
// mod p, so the candidate's position is compared with the roots, eight
// primes at a time, and only the primes found divide; A's primes are
// tried by division.  What remains above the factor base's largest prime pmax
// and below pmax^2 is prime: every prime that can divide Q(x) below pmax is
// in the factor base.  Two partial relations with the same large prime L
// make a row of the matrix whose product is a square times L^2.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "contract.hpp"
#include "lanes/avx2.hpp"
#include "siqs/polynomial.hpp"
#include "siqs/workspace.hpp"

namespace fenjie::siqs {

static_assert(std::endian::native == std::endian::little, "the lanes' words read lane 0 first");

struct collection {
    int relations;  // stored in w.relations
    int pool;       // entries used in w.factor_pool
    int rows;
    int partials;
};

// The bits the estimate before a candidate's divisions allows above the
// large-prime bound (try_candidate).
inline constexpr int estimate_margin = 2;

inline int hash_slot(const problem& pr, std::uint32_t large) {
    return static_cast<int>((large * 0x9E3779B1u) >> (32 - pr.table_bits));
}

// Stores a relation; returns its index, or -1 where the workspace is full.
inline int store_relation(workspace& w, collection& c, u128 y, std::uint32_t large,
                          const std::uint16_t* factors, int count) {
    if (c.relations >= max_relations || c.pool + count > max_factor_pool) return -1;
    relation& r = w.relations[c.relations];
    r.y = y;
    r.large = large;
    r.offset = static_cast<std::uint32_t>(c.pool);
    r.count = static_cast<std::uint32_t>(count);
    for (int i = 0; i < count; ++i) w.factor_pool[c.pool + i] = factors[i];
    c.pool += count;
    return c.relations++;
}

// Eight primes at a time, in 16-bit lanes, by the test of divisibility
// by an odd p through its inverse u = p^-1 mod 2^16: multiplication by u
// permutes the residues mod 2^16 and takes each multiple kp below 2^16 to
// k, so for 0 <= z < 2^16, p divides z exactly when z u mod 2^16 is at
// most floor((2^16 - 1) / p).  Here z = i + p - r for each root r < p,
// below 2^15 + 2^14 (i < 2^15, p < 2^14), and p divides it exactly when
// i = r mod p.  The lanes of -1, 2 and the padding (u = 1, limit 0) never
// match: their z is i + 4.  A's primes, whose roots are no_root, may:
// their division then finds what the division after the loop would.
// (Only 16-bit products: remainders by a high product, which g++ widens
// to 32-bit lanes, took clearly longer; bench/siqs.)
typedef std::uint16_t lanes __attribute__((vector_size(16)));

inline lanes lanes_of(std::uint32_t i) {
    const std::uint16_t i16 = static_cast<std::uint16_t>(i);
    return lanes{i16, i16, i16, i16, i16, i16, i16, i16};
}

// The matches of block b (primes 8b to 8b + 7) at the position in every
// lane: lane t is 0xffff where prime 8b + t has a root there, 0 elsewhere.
inline lanes block_hits(const workspace& w, int b, lanes position) {
    lanes p, u, limit, r1, r2;
    const std::ptrdiff_t first = std::ptrdiff_t{8} * b;
    std::memcpy(&p, w.prime16 + first, sizeof p);
    std::memcpy(&u, w.inverse16 + first, sizeof u);
    std::memcpy(&limit, w.limit16 + first, sizeof limit);
    std::memcpy(&r1, w.root1 + first, sizeof r1);
    std::memcpy(&r2, w.root2 + first, sizeof r2);
    const lanes base = position + p;
    return reinterpret_cast<lanes>(((base - r1) * u <= limit) | ((base - r2) * u <= limit));
}

// The primes whose roots match position i, as masks: bit t of masks[g]
// for prime 32g + t, for every group of 32 primes (the factor base's
// padding fills the last group; workspace.hpp), with no branch; returns
// the sum of their rounded logarithms (logp16), summed in the lanes with
// no branch either.  (A branch on each block missed its prediction often
// enough to take a sixth of the test, and so did a loop over each mask's
// bits for the sum; bench/siqs.)  The AVX2 lanes give the same masks and
// sum.  Each lane of the sum gains at most one logarithm, at most 14, a
// block, from at most max_padded / 8 blocks: it stays far below 2^16, and
// the total, at most 14 max_padded, inside an int.
static_assert(14 * max_padded < 1 << 15, "the logarithms' sum fits a 16-bit lane");
inline int candidate_masks(const workspace& w, const problem& pr, std::uint32_t i,
                           std::uint32_t* masks) {
    FENJIE_EXPECTS(i < max_interval);
    const int groups = (pr.size + 31) / 32;
    if (pr.lanes)
        return avx2::siqs_matches(w.prime16, w.inverse16, w.limit16, w.logp16, w.root1, w.root2,
                                  groups, static_cast<std::uint16_t>(i), masks);
    typedef std::uint8_t bytes __attribute__((vector_size(8)));
    const lanes position = lanes_of(i);
    lanes sum{};
    for (int g = 0; g < groups; ++g) {
        std::uint32_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const int b = 4 * g + k;
            const lanes hit = block_hits(w, b, position);
            lanes logp{};
            std::memcpy(&logp, w.logp16 + std::ptrdiff_t{8} * b, sizeof logp);
            sum += hit & logp;
            // Byte t of the word (lane t, the byte order being little) to
            // bit t: the product gathers the bytes' low bits in its top byte.
            const bytes narrow = __builtin_convertvector(hit, bytes);
            std::uint64_t word;
            std::memcpy(&word, &narrow, sizeof word);
            mask |= static_cast<std::uint32_t>(
                        ((word & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56)
                    << (8 * k);
        }
        masks[g] = mask;
    }
    int total = 0;
    for (int t = 0; t < 8; ++t) total += sum[t];
    return total;
}

// The sum of the rounded logarithms of the primes below sieve_start,
// which the sieve leaves out, that divide the value at position i: the
// sieve's threshold is lower than the full one by what those primes
// usually add, and this count, on their few blocks only, turns away most
// of the values that the lower threshold lets in (siqs.cpp).  The
// logarithms are summed in the lanes, those of the primes from
// sieve_start on masked out by their index, with no branch (a loop over
// the matches' bits missed its predictions; bench/siqs).  (Their rounded
// logarithms are at most 8 each, the table's limits staying below 256,
// and there are at most 55 of them with -1 and 2, the primes below 256
// being 54: each lane's sum stays below 64, the total far inside an int.)
inline int small_prime_bits(const workspace& w, const problem& pr, std::uint32_t i) {
    FENJIE_EXPECTS(pr.sieve_start <= 64 && pr.small_blocks <= 8);
    const lanes position = lanes_of(i);
    const lanes start = lanes_of(static_cast<std::uint32_t>(pr.sieve_start));
    lanes index{0, 1, 2, 3, 4, 5, 6, 7};
    lanes sum{};
    for (int b = 0; b < pr.small_blocks; ++b, index += 8) {
        lanes logp{};
        std::memcpy(&logp, w.logp16 + std::ptrdiff_t{8} * b, sizeof logp);
        sum += block_hits(w, b, position) & reinterpret_cast<lanes>(index < start) & logp;
    }
    int total = 0;
    for (int t = 0; t < 8; ++t) total += sum[t];
    return total;
}

// Divides the value at position i of the current polynomial and keeps what
// it gives; `known_bits` is the sum of the rounded logarithms of the odd
// primes outside A that divide it, each once (the sieve's and
// small_prime_bits').
inline void try_candidate(workspace& w, const problem& pr, const polynomial& poly, collection& c,
                          std::uint32_t i, int known_bits) {
    const i128 x = static_cast<i128>(i) - pr.half;
    const i128 ax = static_cast<i128>(poly.a) * x;
    const i128 q = (ax + 2 * poly.b) * x + poly.c;
    if (q == 0) return;
    std::uint16_t factors[max_relation_factors];
    int count = 0;
    u128 v = static_cast<u128>(q);
    if (q < 0) {
        v = 0 - v;
        factors[count++] = 0;
    }
    {
        const std::uint64_t lo = static_cast<std::uint64_t>(v);
        const int twos = lo != 0 ? __builtin_ctzll(lo) : 64;
        if (twos + count + pr.s > max_relation_factors) return;
        v >>= twos;
        for (int t = 0; t < twos; ++t) factors[count++] = 1;
    }
    // Each division leaves room for A's primes at the end.
    const int room = max_relation_factors - pr.s;
    // Divisions by p as products by its inverse: for odd p and v < 2^64,
    // p divides v exactly when q = v p^-1 mod 2^64 is at most
    // floor((2^64 - 1) / p), and then q = v / p; above 2^64, with the inverse
    // modulo 2^128, exactly when q p does not pass 2^128.
    auto divide_out = [&](int j) {
        const std::uint32_t p = w.prime[j];
        const std::uint64_t inverse = w.inverse[j];
        if (v >> 64 != 0) {
            const u128 inverse128 = inverse * (2 - static_cast<u128>(p) * inverse);
            for (;;) {
                const u128 q = v * inverse128;
                const u128 low = static_cast<u128>(static_cast<std::uint64_t>(q)) * p;
                const u128 high =
                    static_cast<u128>(static_cast<std::uint64_t>(q >> 64)) * p + (low >> 64);
                if (high >> 64 != 0) return true;
                if (count >= room) return false;
                v = q;
                factors[count++] = static_cast<std::uint16_t>(j);
                if (v >> 64 == 0) break;
            }
        }
        std::uint64_t u = static_cast<std::uint64_t>(v);
        for (;;) {
            const std::uint64_t q = u * inverse;
            if (q > w.quotient_limit[j]) break;
            if (count >= room) return false;
            u = q;
            factors[count++] = static_cast<std::uint16_t>(j);
        }
        v = u;
        return true;
    };
    // What the primes leave at best, each prime once and its logarithm
    // rounded: where that is more than `estimate_margin` bits above the
    // large-prime bound, the divisions would most likely find nothing to
    // keep, and they are not tried.  (Powers of the primes and A's primes
    // make up what the margin allows: a little faster at 128 bits than
    // dividing every candidate; bench/siqs.)  The sum is the sieve's, so
    // that a value turned away costs no test of the primes (a little faster
    // at 96 to 128 bits than their sum from the masks below, which also
    // counted A's primes where a position matched them by chance); with it,
    // a margin of 1 or 2 bits was a little faster than 4 from 70 to 128
    // bits, and 0 or 7 slower (bench/siqs).
    {
        const std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
        const int v_bits = high != 0 ? 128 - __builtin_clzll(high)
                                     : 64 - __builtin_clzll(static_cast<std::uint64_t>(v) | 1);
        if (v_bits - known_bits > pr.large_bits + estimate_margin) return;
    }
    const int groups = (pr.size + 31) / 32;
    std::uint32_t masks[max_padded / 32];
    candidate_masks(w, pr, i, masks);
    // Two groups' masks at once: half the loops' exits, each a likely
    // missed prediction; the primes in the same order.
    for (int g = 0; g < groups; g += 2) {
        std::uint64_t m = masks[g];
        if (g + 1 < groups) m |= std::uint64_t{masks[g + 1]} << 32;
        for (; m != 0; m &= m - 1)
            if (!divide_out(32 * g + __builtin_ctzll(m))) return;
    }
    for (int l = 0; l < pr.s; ++l)
        if (!divide_out(poly.a_index[l])) return;
    if (v >= pr.large_bound) return;
    for (int l = 0; l < pr.s; ++l) factors[count++] = static_cast<std::uint16_t>(poly.a_index[l]);
    i128 y = ax + poly.b;
    if (y < 0) y = -y;
    const u128 y_mod =
        static_cast<u128>(y) < pr.n ? static_cast<u128>(y) : static_cast<u128>(y) % pr.n;
    const std::uint32_t large = static_cast<std::uint32_t>(v);
    // A value seen before would give a row equal to an earlier one, or a
    // pair of partial relations whose product is a plain square: sets of
    // rows that split nothing.
    {
        const std::uint64_t key = static_cast<std::uint64_t>(y_mod) | 1;
        const int mask = (1 << pr.table_bits) - 1;
        int slot = static_cast<int>((key * 0x9E3779B97F4A7C15ull) >> (64 - pr.table_bits));
        while (w.seen[slot] != 0 && w.seen[slot] != key) slot = (slot + 1) & mask;
        if (w.seen[slot] == key) return;
        if (c.relations >= pr.relation_cap) return;  // keeps the table half empty
        w.seen[slot] = key;
    }
    if (large == 1) {
        const int index = store_relation(w, c, y_mod, 1, factors, count);
        if (index >= 0 && c.rows < max_rows) w.rows[c.rows++] = {index, -1};
        return;
    }
    int slot = hash_slot(pr, large);
    while (w.hash_key[slot] != 0 && w.hash_key[slot] != large)
        slot = (slot + 1) & ((1 << pr.table_bits) - 1);
    if (w.hash_key[slot] == large) {
        const int index = store_relation(w, c, y_mod, large, factors, count);
        if (index >= 0 && c.rows < max_rows) w.rows[c.rows++] = {w.hash_value[slot], index};
        return;
    }
    if (c.partials >= partials_per_prime * pr.size ||
        c.pool + count + (max_rows - c.rows) * row_reserve > max_factor_pool)
        return;
    const int index = store_relation(w, c, y_mod, large, factors, count);
    if (index < 0) return;
    ++c.partials;
    w.hash_key[slot] = large;
    w.hash_value[slot] = index;
}

}  // namespace fenjie::siqs
