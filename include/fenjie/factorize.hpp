// fenjie's factorisation engine.
//
// The functions
//
//   factorization factorize(std::uint64_t n);
//       The prime factors of n in ascending order, each prime as often as it
//       divides n, so that their product is n: exactly what trial division
//       by 2, 3, 4, ... would find.  Every n < 2^64 is accepted; for n = 0
//       and n = 1 the list is empty.
//
//   bool is_prime(std::uint64_t n);
//       Whether n is prime, exactly, for every n < 2^64.
//
// Neither function does input or output, allocates, or throws; both work on
// std::uint64_t alone and keep no state between calls (the one table is
// constant, filled in static storage on first use).
//
// The algorithms (notation: R = 2^64, p is a prime)
//
//   1. Factors of 2 are shifted out.
//   2. An odd rest below 2^20 is taken apart by a table of smallest prime
//      factors, one lookup and one exact division per factor
//      (factor_table.hpp).
//   3. Trial division by the first 512 odd primes (3 to 3673), four at a
//      time, by multiplication with their inverses mod R
//      (trial_division.hpp).  It stops as soon as the next prime's square
//      exceeds the rest, which is then 1 or prime; below 3677^2 that
//      settles every number.
//   4. A larger number is tested for primality after only the primes to 59
//      (to 727 above 2^46, where Baillie-PSW costs more): if what is
//      left is prime, the rest of the table is skipped.  The
//      test is exact: strong tests to the bases {2, 7, 61} below
//      4,759,123,141 and {2, 13, 23, 1662803} below 1,122,004,669,633,
//      each set's bases in lockstep, and above that the Baillie-PSW test,
//      a strong test to base 2 and a strong Lucas test run in one loop
//      (primality.hpp).
//   5. What trial division leaves composite is split:
//      - a perfect square or cube is taken apart by an integer root;
//      - up to 34 bits, Hart's one-line method, a variant of Lehman's
//        whose steps are independent, in double precision
//        (hart_one_line.hpp); where it runs out of exact steps, Pollard's
//        rho in Brent's form, two sequences in lockstep, with batched gcds
//        (pollard_rho.hpp);
//      - above, Lenstra's elliptic-curve method (ecm.hpp): an x-only
//        Montgomery ladder for stage 1, a baby-step giant-step stage 2
//        over the primes to B2 with every point scaled to Z = 1 by one
//        simultaneous inversion, and (B1, B2) = (25, 1250),
//        (40, 2000), (50, 2500), (70, 3500), (100, 5000), (150, 7000),
//        (175, 8000), (200, 10000) for rests of up to 38, 43, 46, 51,
//        58, 60, 62 and 64 bits (each chosen by a sweep over the sizes,
//        bench/methods).  Above 2^62, after the first curve, curves go
//        two at a time, their stage-1 ladders in lockstep so that the
//        processor overlaps their products (the divisor found is the one
//        that one at a time would find; each curve costs about 15% less).
//        From 54 bits one cheap
//        curve, (50, 2500), comes first.  Which curves are tried depends
//        on n: a hash of n picks where the search starts among 128 curves
//        with rational torsion Z/2 x Z/8 (curves.hpp), which come first
//        (eight of them), and then among 2^31 Suyama curves, so that no
//        choice of primes defeats the curves of every product built from
//        them.  A curve that finds every factor at once is run again
//        carefully, with gcds along the way, to separate them.  After 400
//        fruitless curves rho takes over, so every number terminates.
//      Each part goes back to the primality test or to splitting.
//   6. The factors are sorted.
//
// All modular arithmetic is Montgomery arithmetic modulo an odd n
// (montgomery.hpp), branch-free; below 2^60 (2^62 for products) the curves,
// rho and Miller-Rabin keep their values only partly reduced and skip the
// conditional corrections.  The only wider-than-64-bit operation is the
// product in wide.hpp; the only floating point, the square roots of Hart's
// method, each exact (the argument is in hart_one_line.hpp).  No probable-prime answer is ever taken: every
// "prime" comes from trial division's bound, a proven base set, or the
// Baillie-PSW test, which no composite below 2^64 passes.
//
// Performance (one core of a 2.25 GHz AMD EPYC, g++ -O3, engine alone,
// per number, in memory, bench/compare's driver; the whole program adds
// reading and writing; the machine is shared, and a figure moves by a few
// per cent from one run to the next)
//
//   every n in 2..10^6                          about 22 ns
//   balanced products of 32 bits                about 1.6 us
//   primes in [2^62, 2^63]                      about 0.66 us
//   uniform random in [2, 2^63 - 1]             about 4.4 us
//   products of two primes in [2^31, 2^31.5]    about 44 us (ECM: 4.9
//                                               curves on average, the
//                                               cheap one included, of
//                                               about 9 us each)
//   slowest of the benchmark's hard set         about 0.15 ms
//
// Most of the time goes into Montgomery products, 2 to 3 ns each; the
// hardest numbers are balanced products near 2^63, whose curve count is
// geometric (a curve succeeds a little more than one time in four), so a
// rare number needs several times the mean: over 10^6 random ones the
// 99.9th percentile was 27 curves and the most 50 (0.46 ms).  Since the
// curves depend on n, primes chosen to defeat the curves of one number do
// not defeat those of their products; primes chosen to defeat most of the
// table raise the mean by at most its eight curves (measured: 7.7 curves
// against 4.9, bench/adversary).  No bound below the
// fallback's is proven: a number every one of whose 400 curves failed
// would take about 4 ms and then rho; at one chance in four per curve that
// is never seen.
//
// The constants of each part are chosen by measurement on these classes;
// where each comes from is said beside it.
#pragma once

#include <cstdint>

namespace fenjie {

// No n < 2^64 has more than 63 prime factors (2^64 itself would have 64).
inline constexpr int max_factors = 63;

// prime[0..count) holds the factors; the entries after them are
// unspecified.
struct factorization {
    std::uint64_t prime[max_factors];
    int count;
};

factorization factorize(std::uint64_t n);
bool is_prime(std::uint64_t n);

}  // namespace fenjie
