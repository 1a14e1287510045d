// The multiplier k, by Knuth and Schroeppel's rule: the one among small
// odd squarefree k that makes the most small primes divide the values
// Q(x) of kn's polynomials, weighed by how often and how much each prime
// contributes (log p / p for a p dividing k, 2 log p / (p - 1) for one
// that kn is a square mod, and for 2 by kn mod 8), less half of log k, the
// growth k brings to every value.
#pragma once

#include <cstdint>

#include "siqs/modular.hpp"
#include "siqs/siqs.hpp"

namespace fenjie::siqs {

inline constexpr std::uint32_t multipliers[] = {1,  3,  5,  7,  11, 13, 15, 17, 19, 21, 23,
                                                29, 31, 33, 35, 37, 39, 41, 43, 47, 51, 53,
                                                55, 57, 59, 61, 65, 67, 69, 71, 73};

inline constexpr std::uint32_t small_primes[] = {
    3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,
    71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157,
    163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241};
inline constexpr int small_count = sizeof small_primes / sizeof small_primes[0];
inline constexpr int multiplier_count = sizeof multipliers / sizeof multipliers[0];

// The symbol of r modulo p from the bits of p's squares: 0 for r = 0, 1
// for a square, -1 for anything else.
constexpr std::int8_t legendre(std::uint32_t r, const std::uint64_t* squares) {
    if (r == 0) return 0;
    return ((squares[r >> 6] >> (r & 63)) & 1) != 0 ? std::int8_t{1} : std::int8_t{-1};
}

// The natural logarithm at compile time, for x >= 1: x = m 2^e with m in
// [1, 2), and log m = 2 atanh(s), s = (m - 1) / (m + 1) <= 1/3, whose series
// s + s^3 / 3 + ... has shrunk below 2^-64 of its first term by its 40th.
constexpr double log_at_compile_time(double x) {
    int e = 0;
    while (x >= 2) {
        x /= 2;
        ++e;
    }
    const double s = (x - 1) / (x + 1), s2 = s * s;
    double term = s, sum = 0;
    for (int i = 0; i < 40; ++i) {
        sum += term / (2 * i + 1);
        term *= s2;
    }
    return 2 * sum + e * 0.69314718055994530942;
}

// The groups of eight small primes whose weights one table entry sums.
inline constexpr int weight_groups = (small_count + 7) / 8;

// Made at compile time: which residues are squares modulo each small p (a
// bit each, p < 256); for each multiplier k the primes modulo which it is
// a square and those modulo which it is not, a bit each, and the part of
// its score that does not depend on n (less half of log k, and log p / p
// for each p | k); for each group of eight primes and each set of them the
// sum of their weights 2 log p / (p - 1) for kn a square; and Barrett's
// factor (modular.hpp) of each small p.
struct multiplier_tables {
    std::uint64_t square[small_count][4];
    std::uint64_t k_square[multiplier_count], k_other[multiplier_count];
    double k_base[multiplier_count];
    double square_weights[weight_groups][256];
    std::uint64_t barrett[small_count];
};

inline constexpr multiplier_tables make_multiplier_tables() {
    multiplier_tables t{};
    for (int i = 0; i < small_count; ++i) {
        const std::uint32_t p = small_primes[i];
        for (std::uint32_t x = 1; x <= p / 2; ++x) {
            const std::uint32_t r = x * x % p;
            t.square[i][r >> 6] |= std::uint64_t{1} << (r & 63);
        }
        t.barrett[i] = ~std::uint64_t{0} / p;
    }
    for (int m = 0; m < multiplier_count; ++m) {
        t.k_base[m] = -0.5 * log_at_compile_time(multipliers[m]);
        for (int i = 0; i < small_count; ++i) {
            const std::uint32_t p = small_primes[i];
            const std::int8_t symbol = legendre(multipliers[m] % p, t.square[i]);
            if (symbol == 0) t.k_base[m] += log_at_compile_time(p) / p;
            if (symbol == 1) t.k_square[m] |= std::uint64_t{1} << i;
            if (symbol == -1) t.k_other[m] |= std::uint64_t{1} << i;
        }
    }
    double weight[small_count] = {};
    for (int i = 0; i < small_count; ++i)
        weight[i] = 2 * log_at_compile_time(small_primes[i]) / (small_primes[i] - 1);
    for (int g = 0; g < weight_groups; ++g)
        for (int set = 0; set < 256; ++set)
            for (int j = 0; j < 8 && 8 * g + j < small_count; ++j)
                if (((set >> j) & 1) != 0) t.square_weights[g][set] += weight[8 * g + j];
    return t;
}

inline constexpr multiplier_tables multiplier_table = make_multiplier_tables();
static_assert(small_count <= 64, "a bit for each small prime in one word");

inline std::uint32_t choose_multiplier(u128 n) {
    // kn is a square mod p (p not dividing k) exactly when k and n both are
    // or both are not: the symbols multiply.  (A p dividing n, which the
    // contract rules out, is in neither of n's sets and counts for no k.)
    std::uint64_t n_square = 0, n_other = 0;
    for (int i = 0; i < small_count; ++i) {
        const std::uint32_t r = mod_small(n, small_primes[i], multiplier_table.barrett[i]);
        const std::int8_t symbol = legendre(r, multiplier_table.square[i]);
        n_square |= static_cast<std::uint64_t>(symbol == 1) << i;
        n_other |= static_cast<std::uint64_t>(symbol == -1) << i;
    }
    const std::uint32_t n8 = static_cast<std::uint32_t>(n & 7);
    const double log2 = 0.69314718055994530942;
    std::uint32_t best = 1;
    double best_score = -1e9;
    for (int m = 0; m < multiplier_count; ++m) {
        const std::uint32_t k = multipliers[m];
        double score = multiplier_table.k_base[m];
        const std::uint32_t kn8 = (k * n8) & 7;
        score += kn8 == 1 ? 2 * log2 : kn8 == 5 ? log2 : 0.5 * log2;
        const std::uint64_t square =
            (multiplier_table.k_square[m] & n_square) | (multiplier_table.k_other[m] & n_other);
        for (int g = 0; g < weight_groups; ++g)
            score += multiplier_table.square_weights[g][(square >> (8 * g)) & 255];
        if (score > best_score) {
            best_score = score;
            best = k;
        }
    }
    return best;
}

}  // namespace fenjie::siqs
