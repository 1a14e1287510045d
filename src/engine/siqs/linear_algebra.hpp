// Sets of rows whose product is a square: the null space of the matrix
// over GF(2) whose column r holds the exponents mod 2 of row r's primes,
// by Gaussian elimination.
//
// The matrix is kept transposed, one bit string over the rows for each
// prime.  Forward elimination takes the rows' columns in order; a column
// that finds a pivot among the primes not yet used eliminates it from the
// primes below, from its own word on: those primes hold no bit left of the
// column, every earlier column having been a pivot (eliminated from them)
// or free (none of them had it).  Each free column then gets a bit of a
// 64-bit word (up to 64 of them), and back substitution from the last
// pivot up gives every pivot column the word of the free columns whose
// sets include it: bit j of dependency[r] says row r is in set j.  Each set
// holds its own free column, so the sets are independent and none is empty.
#pragma once

#include <cstdint>
#include <cstring>

#include "siqs/relations.hpp"
#include "siqs/workspace.hpp"

namespace fenjie::siqs {

// Returns the number of sets found (at most 64), in w.dependency.
inline int find_dependencies(workspace& w, const problem& pr, const collection& c) {
    const int rows = c.rows;
    const int words = (rows + 63) / 64;
    const int primes = pr.size;
    for (int j = 0; j < primes; ++j)
        std::memset(w.matrix[j], 0, sizeof(std::uint64_t) * static_cast<std::size_t>(words));
    for (int r = 0; r < rows; ++r) {
        const std::uint64_t bit = std::uint64_t{1} << (r & 63);
        for (const int index : {w.rows[r].first, w.rows[r].second}) {
            if (index < 0) continue;
            const relation& rel = w.relations[index];
            for (std::uint32_t f = 0; f < rel.count; ++f)
                w.matrix[w.factor_pool[rel.offset + f]][r >> 6] ^= bit;
        }
    }
    // pivot_of[e]: the column of echelon row e.  Reuses the exponent array.
    std::uint32_t* pivot_of = w.exponent;
    int rank = 0;
    for (int col = 0; col < rows && rank < primes; ++col) {
        const int word = col >> 6;
        const std::uint64_t bit = std::uint64_t{1} << (col & 63);
        int pivot = -1;
        for (int j = rank; j < primes; ++j)
            if (w.matrix[j][word] & bit) {
                pivot = j;
                break;
            }
        if (pivot < 0) continue;
        if (pivot != rank)
            for (int k = word; k < words; ++k) {
                const std::uint64_t t = w.matrix[pivot][k];
                w.matrix[pivot][k] = w.matrix[rank][k];
                w.matrix[rank][k] = t;
            }
        const std::uint64_t* source = w.matrix[rank];
        // The pivot is added to every prime below under a mask, with no
        // branch to mispredict on the half that lack the column: a little
        // faster at every size than adding it only where the bit is set,
        // even with eight words to add (bench/siqs).
        for (int j = pivot + 1; j < primes; ++j) {
            std::uint64_t* target = w.matrix[j];
            const std::uint64_t mask = 0 - ((target[word] >> (col & 63)) & 1);
            for (int k = word; k < words; ++k) target[k] ^= source[k] & mask;
        }
        pivot_of[rank++] = static_cast<std::uint32_t>(col);
    }
    // The free columns: every column that is no echelon row's pivot.
    std::memset(w.dependency, 0, sizeof(std::uint64_t) * static_cast<std::size_t>(rows));
    int sets = 0;
    {
        int e = 0;
        for (int col = 0; col < rows && sets < 64; ++col) {
            if (e < rank && pivot_of[e] == static_cast<std::uint32_t>(col)) {
                ++e;
                continue;
            }
            w.dependency[col] = std::uint64_t{1} << sets++;
        }
    }
    for (int e = rank - 1; e >= 0; --e) {
        const int pc = static_cast<int>(pivot_of[e]);
        const std::uint64_t* bits = w.matrix[e];
        std::uint64_t value = 0;
        for (int k = pc >> 6; k < words; ++k) {
            std::uint64_t m = bits[k];
            if (k == pc >> 6) m &= ~std::uint64_t{0} << (pc & 63) << 1;
            while (m != 0) {
                value ^= w.dependency[k * 64 + __builtin_ctzll(m)];
                m &= m - 1;
            }
        }
        w.dependency[pc] = value;
    }
    return sets;
}

}  // namespace fenjie::siqs
