// Fermat's test to base 2 in the AVX-512 IFMA lanes, sixteen numbers at once:
// a cheap proof that most composites of a batch are composite, so that the
// driver need not run its exact primality test on them (factorize_many).
#pragma once

#include <cstdint>

namespace fenjie {

// The numbers one call tests.
inline constexpr int fermat_width = 16;

// Precondition: the processor has AVX-512 IFMA (ifma_lanes_in_use()); each
// of the fermat_width n[i] odd, 1 < n[i] < 2^52.  Sets composite[i] to
// whether 2^(n[i] - 1) mod n[i] is not 1, which proves n[i] composite (a
// prime always passes: Fermat's little theorem).  A number that passes
// proves nothing.
void fermat_composites_lanes(const std::uint64_t* n, bool* composite);

}  // namespace fenjie
