// fenjie's factorisation engine: the prime factors of any 64-bit number.
//
//     #include <fenjie/factorize.hpp>
//
//     const fenjie::factorization f = fenjie::factorize(360);
//     for (int i = 0; i < f.count; ++i) std::printf("%llu ", (unsigned long long)f.prime[i]);
//     // 2 2 2 3 3 5
//
// Link with the library libfenjie.a: the CMake target fenjie::engine
// (find_package(fenjie CONFIG REQUIRED)) or pkg-config's `fenjie`.  The
// header needs C++17 or later.
//
// Both functions
//   - accept every std::uint64_t, 0 to 2^64 - 1, and give exact answers:
//     no answer rests on a probable-prime test (the primality tests used
//     are proven for the whole 64-bit range);
//   - do no input or output, allocate no memory, throw no exceptions, and
//     keep no state between calls; the one table they share is constant,
//     built in static storage on first use as a function-local static
//     (which C++ makes safe to start from several threads), so any number
//     of threads may call them at once;
//   - always terminate, in a time that depends on n alone: the same n
//     takes the same steps on every call (on one code path, below; the
//     one setting the engine keeps is which path it runs).
//   - run on a thread of 64 KiB of stack, factorize_many too, on every
//     code path: their deepest call takes about 54 KB, which leaves room
//     for the thread's own start (glibc keeps a thread's descriptor and
//     its thread-local storage, about 4.5 KB, on its stack) and a few
//     frames of the caller's.  That deepest call is a batch's parts of 53
//     to 63 bits in the vector lanes: one round of sixteen curves takes
//     37 KB (stage 2's points in sixteen lanes), the rounds' account of a
//     batch of 1024 numbers 6.5 KB, and the batch itself 10.5 KB (ten
//     bytes a part; what a number needs meanwhile waits in its answer,
//     out[i]).  The portable code takes under 30 KB.  The figures are
//     those of the library as its build optimises it (-O2 on x86-64, as
//     -fstack-usage reports them); an unoptimised or sanitised build
//     takes more.
//
// What they cost, on one core (the figures below are from an AMD EPYC of
// the Zen 3 generation on the portable code path; the measured figures, and
// the commands that measure them, are in docs/performance.md):
//   - numbers below 2^20 and numbers with only small factors: tens of
//     nanoseconds;
//   - primes and most random numbers up to 2^64: around a microsecond or a
//     few;
//   - the hardest numbers, products of two primes of nearly equal size:
//     from about a microsecond at 32 bits to 13 microseconds on average at
//     53 bits and 47 near 2^64, where the elliptic-curve method runs 6.2
//     curves on average, about 7.4 microseconds each.  How many curves a
//     number needs is random, with a long tail: of 10^6 random such
//     products of 64 bits, one in 3,000 took over 0.3 ms and the slowest
//     0.49 ms, and numbers searched for among many more take up to 0.87 ms.
//     In the AVX2 lanes, which run a number's later curves several at
//     once, both the mean near 2^64 and its tail are shorter (their page,
//     docs/performance-avx2.md; bench/tail -b 64 finds the slowest,
//     bench/worst times them).
//     Primes can be chosen that cost more on average: products of two
//     primes = 11 (mod 12), safe primes among them, need about 12% more
//     curves than random ones, those of two primes = 1 (mod 12) 11% fewer
//     (bench/tail -b 64 --by-class counts them, bench/worst times them).
// How the engine works, method by method, is in docs/algorithms.md.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fenjie {

// No n < 2^64 has more than 63 prime factors (2^64 itself would have 64).
inline constexpr int max_factors = 63;

// The prime factors of a number: prime[0..count) in ascending order, each
// prime as often as it divides the number.  The entries from prime[count]
// on are unspecified.
struct factorization {
    std::uint64_t prime[max_factors];
    int count;
};

// Any n.  Returns the prime factors of n in ascending order, each as often
// as it divides n, so that their product is n: exactly what trial division
// by 2, 3, 4, ... would find.  For n = 0 and n = 1, count is 0.
factorization factorize(std::uint64_t n);

// Any n.  Returns whether n is prime, exactly (false for 0 and 1).  It
// costs at most what factorize costs on a prime of the same size, and for
// composites usually much less.
bool is_prime(std::uint64_t n);

// Any numbers.  Sets out[i] = factorize(n[i]) for every i < count: the
// same answers, in the same order.  Given several numbers of similar size
// at once, the engine can work on them side by side in the processor's
// vector lanes (code_path below), which costs less than one after another.
// n and out may not overlap; count = 0 does nothing, and one number costs
// what factorize costs.  Like factorize, it allocates nothing (its
// working tables are on the stack, within the bound above, and in out
// itself until the answers are made) and may be called from any number
// of threads.  The gain is on a processor with the vector lanes
// (code_path below), in the composites below 2^52 that need the
// elliptic-curve method: balanced products of 36 to 52 bits, given in
// hundreds, cost a third or less of one at a time.  On the portable path
// a batch costs what its numbers cost one at a time.
void factorize_many(const std::uint64_t* n, std::size_t count, factorization* out);

// The code the engine runs.  Every path gives the same answers; they differ
// only in speed.
//   - portable: plain 64-bit arithmetic, on any processor;
//   - avx512_ifma: eight 52-bit products at once in AVX-512 IFMA lanes,
//     for the curves of numbers below 2^63;
//   - avx2: in AVX2 lanes (with FMA), Hart's method eight steps at a time
//     for composites of 30 to 45 bits; four exact products of doubles at
//     once for the curves of composites to 52 bits: twelve of a batch's
//     numbers at once (factorize_many), four curves of one number at once;
//     from 2^52 four Montgomery products of 64-bit words at once, twelve of
//     a batch's numbers (eight from 2^63), or the curves of one number in
//     rounds of five (four in a register and one in scalar code beside it,
//     below 2^60) or four, then of twelve (eight from 2^63); and the
//     quadratic sieve's scan of its interval and test of its candidates
//     (numbers above 2^64); otherwise the portable code.
// On a processor with both, avx512_ifma is the faster.
enum class code_path { portable, avx512_ifma, avx2 };

// The fastest path this processor (and its operating system) supports, as
// the processor itself reports it (cpuid), asked once: avx512_ifma where
// it runs, else avx2, else portable.
code_path best_code_path();

// The path every call uses: best_code_path() until set_code_path chooses
// another.
code_path code_path_in_use();

// Chooses the path for every later call, in every thread (set it before
// starting threads that factorise).  Any path this processor (and its
// operating system) supports is accepted, portable always; a path it
// lacks is refused: returns false and changes nothing.
bool set_code_path(code_path path);

#if defined(__SIZEOF_INT128__)

// Numbers of two words: every whole number below 2^128.
//
// Where the compiler has an unsigned 128-bit integer (g++, clang++ and
// MinGW-w64's g++ all do), the engine takes numbers up to 2^128 - 1 too,
// by functions of their own names, so that a call such as factorize(360)
// stays the one-word call it always was.
//
//     const fenjie::factorization128 f = fenjie::factorize128(fenjie::uint128{1} << 100);
//
// Both functions accept every uint128, 0 to 2^128 - 1, do no input or
// output, allocate no memory, throw no exceptions and keep no state between
// calls: any number of threads may call them at once.  Besides the one-word
// engine's table they share two more constant tables, the odd primes below
// 2^17 and below 2^21 as one bit each (8 and 128 KiB), each built in static
// storage on first use as a function-local static (the larger only for
// the curves that hunt factors of more than 40 bits).  The same n takes the same steps on every call.
// The quadratic sieve, which the hardest numbers meet, works in one of 16
// workspaces of 510 KiB in static storage (8.4 MB that stays untouched
// until used), each claimed by an atomic flag for the call that uses it; a
// 17th call that needs one while all 16 are taken waits for one to come
// free.
//
// Exactness.  A number below 2^64 is the one-word engine's, exact.  Above,
// a number below 3317044064679887385961981 (about 3.3 * 10^24, 81 bits) is
// tested by the strong probable-prime test to the first thirteen primes,
// proven exact below that bound (Sorenson and Webster, 2017); a larger one
// by the Baillie-PSW test (a strong test to base 2 and an extra strong
// Lucas test).  No composite is known to pass it, but none has been
// proven not to exist: a factor of more than 81 bits that factorize128
// reports, or a true from is_prime128 above that bound, rests on that
// test.
//
// Stack: a call takes about 26 KB (the deepest is the curves' stage 2,
// with its 240 points of one curve and 128 giants; the sieve takes a few
// KB, its tables being in its workspace), so that the thread of 64 KiB
// the one-word entries run on serves it too.  The figures are those of the
// library as its build optimises it.
//
// What they cost, on one core of an AMD EPYC (Zen 3), the whole program
// from a file (docs/performance-avx2.md, "Numbers of 65 to 128 bits"):
//   - numbers with only small factors, and primes: tens of microseconds
//     at most (a prime of 128 bits is one strong test and one Lucas test);
//   - uniform random numbers: under a tenth of a millisecond on average
//     at 80 bits, about a millisecond at 128 bits;
//   - the hardest numbers, products of two primes of nearly equal size,
//     which the self-initialising quadratic sieve takes apart: on average
//     a quarter of a millisecond at 70 bits, under one at 96 and some
//     milliseconds at 128 bits (the page has the figures).  Should
//     the sieve give up (not seen at any size), the elliptic-curve method
//     takes over (the last setting runs 3000 curves, about nine seconds),
//     and should every curve miss as well, Pollard's rho finishes the
//     number, in up to about two minutes near 2^128: every call terminates
//     with the exact answer.

__extension__ typedef unsigned __int128 uint128;

// No n < 2^128 has more than 127 prime factors (2^127 has exactly 127).
inline constexpr int max_factors128 = 127;

// The prime factors of a number below 2^128, as factorization holds them:
// prime[0..count) ascending, each as often as it divides the number.
struct factorization128 {
    uint128 prime[max_factors128];
    int count;
};

// Any n.  The prime factors of n in ascending order, each as often as it
// divides n, their product n; for n = 0 and n = 1, count is 0.  For
// n < 2^64 the same factors as factorize(n).
factorization128 factorize128(uint128 n);

// Any n.  Whether n is prime (false for 0 and 1): exactly below about
// 3.3 * 10^24, by Baillie-PSW above (see above).
bool is_prime128(uint128 n);

#endif

}  // namespace fenjie
