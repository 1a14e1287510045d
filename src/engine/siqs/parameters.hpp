// The sieve's settings by the size of n.
//
// Each row holds for n up to `bits` bits: the primes in the factor base,
// half the sieve interval M (x runs over [-M, M)), the large-prime bound as
// a multiple of the factor base's largest prime, how many bits of that
// largest prime the threshold forgives below log2 of the largest |Q(x)|,
// and the small prime variation: the primes below small_limit left out of
// the sieve, and the bits its threshold lowers for them (siqs.cpp).
// Chosen by a descent over all six, one at a time, on seeded balanced
// semiprimes of 70, 80, 96, 112 and 128 bits (the rows between follow
// their neighbours), where time changes little within a tenth either side
// of these values; re-measured by `taskset -c K build-bench/bench/siqs`
// (bench/siqs.cpp).
// The rows to 88 bits were swept again, each setting alone at 66 to 88
// bits, once the set-up cost less (`build-bench/bench/siqs -r 9 -c 80 BITS`):
// only two moved, the interval of 69 to 72 bits to half and the factor
// base of 85 to 88 bits to 108 primes; everything else stayed within the
// noise.
// Small intervals win: one of 8 to 16 KB stays in the first-level cache
// with the roots and primes the sieve reads (32 KB at 124 and 128 bits,
// which filled that cache alone, lost to 16 KB once the sieve's last hits
// lost their branch; the rows from 92 bits were re-measured then: 8 KB at
// 92 and 96 bits, 12 KB from 100 to 112), and the smallest numbers need
// only a few polynomials.
// Factor bases somewhat smaller than the sieve alone would want win too:
// every candidate's test and the matrix grow with them.
#pragma once

#include <algorithm>
#include <iterator>

namespace fenjie::siqs {

struct parameters {
    int bits;
    int primes;
    int half_interval;
    int large_prime_multiple;
    double threshold_slack;
    int small_limit;   // primes below it are not sieved (siqs.cpp)
    double allowance;  // bits the sieve's threshold lowers for them
};

inline constexpr parameters parameter_table[] = {
    {68, 54, 4096, 40, 2.2, 24, 0.5},   {72, 61, 2048, 40, 2.2, 24, 0.5},
    {76, 74, 4096, 40, 2.2, 24, 0.5},   {80, 92, 4096, 50, 2.2, 40, 2},
    {84, 110, 4096, 50, 2.2, 40, 2},    {88, 108, 8192, 50, 2.2, 60, 5},
    {92, 140, 4096, 60, 2.2, 60, 5},    {96, 157, 4096, 60, 2.2, 60, 5},
    {100, 183, 6144, 70, 2.2, 60, 5},   {104, 208, 6144, 150, 2.3, 140, 8},
    {108, 230, 6144, 150, 2.3, 140, 8}, {112, 255, 6144, 150, 2.3, 140, 8},
    {116, 289, 8192, 150, 2.3, 140, 8}, {120, 360, 8192, 200, 2.3, 180, 9},
    {124, 430, 8192, 250, 2.3, 180, 9}, {128, 460, 8192, 250, 2.3, 180, 9},
};

static_assert(std::all_of(std::begin(parameter_table), std::end(parameter_table),
                          [](const parameters& p) { return p.small_limit < 256; }),
              "the unsieved primes' rounded logarithms stay at most 8 (relations.hpp)");

// The row for an n of `bits` bits: the first that covers it.
inline constexpr parameters parameters_for(int bits) {
    const parameters* row = std::find_if(std::begin(parameter_table), std::end(parameter_table),
                                         [bits](const parameters& p) { return bits <= p.bits; });
    return row != std::end(parameter_table) ? *row : *(std::end(parameter_table) - 1);
}

}  // namespace fenjie::siqs
