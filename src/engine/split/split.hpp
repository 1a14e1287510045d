// One proper divisor of a composite: the choice of method by the size of
// the number (split/split.cpp).
#pragma once

#include <cstdint>

namespace fenjie {

// Precondition: n odd composite, no prime factor below trial_bound
// (small_primes/trial_division.hpp).  Returns a divisor d, 1 < d < n.  Always
// terminates: every method that can fail hands over to Pollard's rho,
// which cannot.
std::uint64_t split(std::uint64_t n);

// The curves the elliptic-curve method tries on a number before it hands
// over to Pollard's rho.
inline constexpr int curves_before_rho = 400;

struct ecm_plan;

// The setting of the portable path's curves on a composite of `bits`
// bits, 35 <= bits <= 64: the plan of its curves, and the cheap plan of a
// first curve that runs before them (null where none runs), as split()
// runs them where the processor has no lanes.  The benchmark tools count
// curves with it (bench/tail), so that they count what split() runs.
//
// Without the lanes, composites of up to hart_scalar_to bits meet Hart's
// method first (its reasons are in split.cpp), and the curves only where
// it finds nothing.
inline constexpr int hart_scalar_to = 44;
struct ecm_setting {
    const ecm_plan* plan;
    const ecm_plan* first;
};
ecm_setting portable_setting(int bits);

// The curves split() runs on a composite of `bits` bits alone, 53 <= bits
// <= 64, where the AVX2 lanes are in use: from the sequence of curve_seed(n)
// whose first table_curves curves come from the table, its first
// first_count curves in scalar code with plan `first`, the rest in the
// lanes' rounds with plan `plan`.  The benchmark tools count the curves of
// a number alone with it (bench/tail), as with portable_setting.
struct alone_curves {
    const ecm_plan* first;
    int first_count;
    const ecm_plan* plan;
    int table_curves;
};
alone_curves avx2_alone_curves(int bits);

// Precondition as for split().  Whether split_many takes n: whether the
// lanes split numbers of its size better together than one at a time.
bool splits_in_batch(std::uint64_t n);

// Precondition as for splits_in_batch, and true there.  The class of n in
// a batch, from 0 below batch_classes: the numbers of one class run side
// by side in the lanes.
inline constexpr int batch_classes = 4 + 12;
int batch_class(std::uint64_t n);

// Precondition: each n[i] as for split(), and splits_in_batch(n[i]), in
// order of their batch_class; count <= 1024 (a batch of factorize_many).
// Sets d[i] to a divisor of n[i], 1 < d[i] < n[i], for every i < count, the
// numbers of each class side by side in the lanes, in the order given (on
// which the curves each runs depend).  d may be n.
void split_many(const std::uint64_t* n, std::uint64_t* d, int count);

}  // namespace fenjie
