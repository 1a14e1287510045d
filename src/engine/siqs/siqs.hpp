// The self-initialising quadratic sieve: one proper divisor of a balanced
// composite from 2^64 to 2^128.
//
// split(n) chooses a multiplier k (Knuth and Schroeppel's rule), a factor
// base of the primes p for which kn is a square mod p, and then sieves the
// polynomials Q(x) = ((Ax + B)^2 - kn) / A, A a product of s primes of the
// factor base and B running through the 2^(s-1) values that A allows, one
// after another in Gray-code order so that each new polynomial's roots come
// from the last one's by one addition per prime (Contini's self
// initialisation).  The smallest primes are left out of the sieve and
// counted only on the values whose sieve total passes a threshold lowered
// for them (the small prime variation); values that then pass the full
// threshold are divided by the factor base; those left with 1 are
// relations, and those left with one prime below the large-prime bound
// are kept until a second relation with the same prime turns the pair
// into one (the single large-prime variation).  Gaussian elimination over GF(2) finds sets of
// relations whose product is a square; each gives X^2 = Y^2 (mod n) and
// gcd(X - Y, n) a divisor with probability 1/2 or better.
//
// Memory: the sieve works in one `workspace` (workspace.hpp) of a fixed
// size, 522,176 bytes with the present settings on x86-64 (its capacities
// follow from the largest row of the parameter table; `workspace_bytes`,
// held below 600 KB by a static_assert), taken from a pool of
// `workspace_slots` = 16 in static storage (8.4 MB of zeroed memory,
// touched only as it is used), each slot claimed by an atomic flag:
// split() is safe to call from any number of threads at once, and a thread
// that finds every slot taken waits (yielding) for one to come free.  Its
// own stack use is a few kilobytes.  No allocation, no exceptions, no I/O.
//
// Cost: a few milliseconds at 128 bits, falling about threefold every 16
// bits below, on the AVX2 path and the portable one alike;
// `taskset -c K build-bench/bench/siqs` measures it on seeded balanced
// semiprimes of 70 to 128 bits.
#pragma once

namespace fenjie::siqs {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// Precondition: n odd and composite, 2^64 <= n < 2^128, not a perfect power,
// no prime factor below 2^16.  Returns a proper divisor of n, or 0 when it
// gave up (the factor base or the relations outgrew the workspace, or no
// dependency split n; neither has been seen at these sizes).
u128 split(u128 n);

}  // namespace fenjie::siqs
