// The engine's primality test for odd n: which exact test for which n.
//
//   n < 4,759,123,141:      strong tests to the bases {2, 7, 61}
//       (G. Jaeschke, "On strong pseudoprimes to several bases",
//       Math. Comp. 61 (1993), 915-926: 4,759,123,141 = 48781 * 97561 is
//       the least composite passing all three);
//   n < 1,122,004,669,633:  bases {2, 13, 23, 1662803} (the same paper:
//       1,122,004,669,633 = 611557 * 1834669 is the least composite
//       passing all four);
//   above:                  the Baillie-PSW test (primality/bpsw.hpp), exact below
//       2^64 by Feitsma's list of base-2 strong pseudoprimes.
// The bases of each set run in lockstep (primality/miller_rabin.hpp), so
// three or four bases cost little more than one: one chain of products is
// bound by its latency, and the others fill the multiplier beside it.  On
// primes (bench/compare --sweep) the four bases beat Baillie-PSW up to 40
// bits, and Baillie-PSW beats the seven bases {2, 325, 9375, 28178, 450775,
// 9780504, 1795265022} (J. Sinclair, exact below 2^64) near 2^63.  A table
// hashing n to one or two bases would be cheaper still, but is exact only
// if checked against every base-2 strong pseudoprime below 2^64, a list the
// tests here cannot rebuild.
#pragma once

#include <cstdint>

#include "arithmetic/montgomery.hpp"
#include "primality/bpsw.hpp"
#include "primality/miller_rabin.hpp"

namespace fenjie {

// Where the base sets end and Baillie-PSW takes over.
inline constexpr std::uint64_t bpsw_from = 1122004669633u;

// Precondition: n odd, n > 61.  Returns whether n is prime, exactly.
inline bool prime_test(std::uint64_t n) {
    const montgomery m = mont_setup(n);
    if (n < 4759123141u) {
        static constexpr std::uint64_t bases[] = {2, 7, 61};
        return strong_probable_prime<lazy_ops>(m, bases);
    }
    if (n < bpsw_from) {
        static constexpr std::uint64_t bases[] = {2, 13, 23, 1662803};
        return strong_probable_prime<lazy_ops>(m, bases);
    }
    if (serves<half_lazy_ops>(n)) return bpsw<half_lazy_ops>(m);
    return bpsw<exact_ops>(m);
}

}  // namespace fenjie
