// The polynomials: the choice of A, its values B, and the roots of each
// Q(x) = ((Ax + B)^2 - kn) / A modulo the factor base (Contini's self
// initialisation).
//
// A = q_1 ... q_s, the q_l primes of the factor base, near sqrt(2kn) / M so
// that |Q(x)| stays below M sqrt(kn / 2) over the interval.  With
// B_l = (A / q_l) g_l, g_l = sqrt(kn) (A / q_l)^-1 mod q_l, every
// B = sum of +-B_l has B^2 = kn mod A, so A divides B^2 - kn; the last sign
// stays +, which leaves 2^(s-1) values of B, taken in Gray-code order: from
// one to the next one B_v changes sign, B moves by 2 B_v, and each root by
// the same 2 B_v / A mod p, stored for each l and p (`delta`).
#pragma once

#include <cmath>
#include <cstdint>

#include "contract.hpp"
#include "lanes/avx2.hpp"
#include "siqs/modular.hpp"
#include "siqs/workspace.hpp"

namespace fenjie::siqs {

// What stays fixed for one n.
struct problem {
    u128 n;
    std::uint32_t k;
    u128 kn_low;         // kn mod 2^128 (kn itself may pass 2^128)
    int size;            // of the factor base
    int half;            // M
    int sieve_start;     // the first index sieved; smaller primes are only tried
    int small_blocks;    // blocks of eight primes that hold those below sieve_start
    int full_threshold;  // the bits a candidate needs with the small primes counted
    bool lanes;          // whether the AVX2 lanes scan and test the candidates
    int s;               // primes in A
    int q_low, q_high;   // the indices A's primes are drawn from, but the last
    double log2_target_a;
    std::uint64_t large_bound;
    // The relations kept for n at most (rows and partial relations), and
    // the bits of the slots of the two hash tables: at least twice as
    // many slots, so that each table stays half empty.
    int relation_cap;
    int table_bits;
    int large_bits;  // of large_bound
    std::uint64_t random;
    int a_count;
};

struct polynomial {
    u128 a;
    i128 b;
    i128 c;
    u128 b_l[max_a_primes];
    std::uint32_t g[max_a_primes];  // B_l = (A / q_l) g_l
    int a_index[max_a_primes];
    int index;  // of B in the Gray-code order
};

inline std::uint64_t next_random(problem& pr) {
    pr.random ^= pr.random << 13;
    pr.random ^= pr.random >> 7;
    pr.random ^= pr.random << 17;
    return pr.random;
}

// c = (B^2 - kn) / A, exactly: the division is exact and |c| < 2^127, so
// the quotient modulo 2^128, by the inverse of the odd A, is c itself.
inline void set_c(const problem& pr, polynomial& poly) {
    const u128 b = static_cast<u128>(poly.b);
    poly.c = static_cast<i128>((b * b - pr.kn_low) * inverse_mod_2_128(poly.a));
}

// Chooses a new A (one not used before for this n) and sets up its first
// polynomial and the roots.  Returns false when the table of used A is
// full or no new A turned up.
inline bool first_polynomial(workspace& w, problem& pr, polynomial& poly) {
    if (pr.a_count >= max_polynomial_a) return false;
    bool found = false;
    for (int attempt = 0; attempt < 200; ++attempt) {
        double log2_a = 0;
        int chosen = 0;
        const int span = pr.q_high - pr.q_low;
        while (chosen < pr.s - 1) {
            const int j =
                pr.q_low + static_cast<int>(next_random(pr) % static_cast<std::uint64_t>(span));
            // A prime of k has the root 0, and B_l = 0 would repeat each B.
            bool repeat = w.sqrt_kn[j] == 0;
            for (int l = 0; l < chosen; ++l) repeat = repeat || poly.a_index[l] == j;
            if (repeat) continue;
            poly.a_index[chosen++] = j;
            log2_a += std::log2(static_cast<double>(w.prime[j]));
        }
        // The last prime: the one of the factor base nearest what A lacks,
        // by the ratio max(p / want, want / p), which orders the primes as
        // |log2(p / want)| does, with one logarithm for the choice in place
        // of one for every prime (a little faster at 96 to 128 bits;
        // bench/siqs).
        const double want = std::exp2(pr.log2_target_a - log2_a);
        int best = -1;
        double best_ratio = 1e300;
        for (int j = 2; j < pr.size; ++j) {
            if (w.sqrt_kn[j] == 0) continue;  // divides k
            bool repeat = false;
            for (int l = 0; l < chosen; ++l) repeat = repeat || poly.a_index[l] == j;
            if (repeat) continue;
            const double p = w.prime[j];
            const double ratio = p > want ? p / want : want / p;
            if (ratio < best_ratio) {
                best_ratio = ratio;
                best = j;
            }
        }
        // Ever less choosy.
        if (best < 0 || std::log2(best_ratio) > 0.5 + attempt / 40.0) continue;
        poly.a_index[chosen++] = best;
        u128 a = 1;
        for (int l = 0; l < pr.s; ++l) a *= w.prime[poly.a_index[l]];
        // The setup below takes A in one word.  None passes it for n below
        // 2^128: A is at most 2^5.5 times its target, itself at most
        // (log2 kn + 1) / 2 - log2 M < (128 + 7 + 1) / 2 - 12 = 56 bits
        // (k < 2^7, M >= 2^12), and its s primes, at most 16 of 14 bits,
        // cannot pass 2^128 on the way.
        if (a >> 64 != 0) continue;
        bool used = false;
        for (int i = 0; i < pr.a_count && !used; ++i) used = w.used_a[i] == a;
        if (used) continue;
        w.used_a[pr.a_count++] = a;
        poly.a = a;
        found = true;
        break;
    }
    if (!found) return false;

    u128 b = 0;
    for (int l = 0; l < pr.s; ++l) {
        const int j = poly.a_index[l];
        const std::uint32_t q = w.prime[j];
        const u128 rest = poly.a / q;
        std::uint32_t g = mul_mod(w.sqrt_kn[j], inverse_mod(mod_small(rest, q), q), q);
        if (g > q / 2) g = q - g;
        poly.g[l] = g;
        poly.b_l[l] = rest * g;
        b += poly.b_l[l];
    }
    poly.b = static_cast<i128>(b);
    poly.index = 0;
    set_c(pr, poly);
    for (int j = 2; j < pr.size; ++j) w.in_a[j] = 0;
    for (int l = 0; l < pr.s; ++l) w.in_a[poly.a_index[l]] = 1;
    // Every residue mod p from A and the B_l, in words: A is below 2^64
    // (the choice above keeps no other), and so is each B_l < A / 2
    // (g_l <= q_l / 2), so that one Barrett remainder gives each mod p, and
    // B_l / A = B_l A^-1.  (A product of the other primes of A for each
    // B_l took seven products and remainders for each l where this takes
    // two; the setup of A took clearly longer at 128 bits;
    // bench/siqs.)
    const std::uint32_t m = static_cast<std::uint32_t>(pr.half);
    FENJIE_EXPECTS(poly.a >> 64 == 0);
    // A^-1 mod p first, for two primes at a time (inverse_mod_pair); A's
    // own primes get 0, unused.
    {
        const std::uint64_t a64 = static_cast<std::uint64_t>(poly.a);
        int pending = -1;
        for (int j = 2; j < pr.size; ++j) {
            if (w.in_a[j]) {
                w.a_inverse[j] = 0;
                continue;
            }
            if (pending < 0) {
                pending = j;
                continue;
            }
            std::uint32_t x, y;
            inverse_mod_pair(reduce(a64, w.prime[pending], w.barrett[pending]), w.prime[pending],
                             reduce(a64, w.prime[j], w.barrett[j]), w.prime[j], x, y);
            w.a_inverse[pending] = static_cast<std::uint16_t>(x);
            w.a_inverse[j] = static_cast<std::uint16_t>(y);
            pending = -1;
        }
        if (pending >= 0)
            w.a_inverse[pending] = static_cast<std::uint16_t>(
                inverse_mod(reduce(a64, w.prime[pending], w.barrett[pending]), w.prime[pending]));
    }
    for (int j = 2; j < pr.size; ++j) {
        if (w.in_a[j]) continue;
        const std::uint32_t p = w.prime[j];
        const std::uint64_t bm = w.barrett[j];
        const std::uint32_t a_inv = w.a_inverse[j];
        std::uint32_t b_mod = 0;
        for (int l = 0; l < pr.s; ++l) {
            const std::uint32_t b_l = reduce(static_cast<std::uint64_t>(poly.b_l[l]), p, bm);
            b_mod += b_l;
            if (b_mod >= p) b_mod -= p;
            w.delta[l][j] = static_cast<std::uint16_t>(mul_mod(2 * b_l, a_inv, p, bm));
        }
        const std::uint32_t t = w.sqrt_kn[j];
        const std::uint32_t m_mod = reduce(m, p, bm);
        // x = (+-t - B) / A, as the position x + M.
        // (t + p - B lies in [1, 2p), p - t + p - B in [1, 2p].)
        std::uint32_t x1 = t + p - b_mod, x2 = p - t + p - b_mod;
        x1 = x1 >= p ? x1 - p : x1;
        x2 = x2 >= p ? x2 - p : x2;
        x2 = x2 >= p ? x2 - p : x2;
        x1 = mul_mod(a_inv, x1, p, bm);
        x2 = mul_mod(a_inv, x2, p, bm);
        x1 += m_mod;
        x2 += m_mod;
        w.root1[j] = static_cast<std::uint16_t>(x1 >= p ? x1 - p : x1);
        w.root2[j] = static_cast<std::uint16_t>(x2 >= p ? x2 - p : x2);
    }
    for (int l = 0; l < pr.s; ++l) {
        w.root1[poly.a_index[l]] = w.root2[poly.a_index[l]] = no_root;
        for (int v = 0; v < pr.s; ++v) w.delta[v][poly.a_index[l]] = 0;
    }
    return true;
}

// Whether the current A has another B.
inline bool has_next_polynomial(const problem& pr, const polynomial& poly) {
    return poly.index + 1 < (1 << (pr.s - 1));
}

// Moves to the next B in Gray-code order, and every root with it.
inline void next_polynomial(workspace& w, const problem& pr, polynomial& poly) {
    const int i = ++poly.index;
    const int v = __builtin_ctz(static_cast<unsigned>(i));
    const bool negative = (((i ^ (i >> 1)) >> v) & 1) != 0;
    const i128 step = 2 * static_cast<i128>(poly.b_l[v]);
    // B_new = B -+ 2 B_v, so each root (+-t - B) / A moves by +-2 B_v / A.
    poly.b += negative ? -step : step;
    set_c(pr, poly);
    const std::uint16_t* delta = w.delta[v];
    // Every prime with no branch, so that the loop runs in vector lanes (A's
    // primes too, whose delta is 0: their roots are put back after); the
    // AVX2 lanes give the same roots, sixteen at a time (for A's primes
    // some other value, put back the same).
    if (pr.lanes) {
        avx2::siqs_step_roots(w.prime16, delta, w.root1, w.root2, pr.size, negative);
        for (int l = 0; l < pr.s; ++l)
            w.root1[poly.a_index[l]] = w.root2[poly.a_index[l]] = no_root;
        return;
    }
    const auto step_all = [&](const auto choose) {
        for (int j = 2; j < pr.size; ++j) {
            const std::uint32_t p = w.prime[j];
            const std::uint32_t d = choose(p, delta[j]);
            const std::uint32_t r1 = w.root1[j] + d, r2 = w.root2[j] + d;
            w.root1[j] = static_cast<std::uint16_t>(r1 >= p ? r1 - p : r1);
            w.root2[j] = static_cast<std::uint16_t>(r2 >= p ? r2 - p : r2);
        }
    };
    if (negative)
        step_all([](std::uint32_t, std::uint32_t dj) { return dj; });
    else
        step_all([](std::uint32_t p, std::uint32_t dj) { return p - dj; });
    for (int l = 0; l < pr.s; ++l) w.root1[poly.a_index[l]] = w.root2[poly.a_index[l]] = no_root;
}

}  // namespace fenjie::siqs
