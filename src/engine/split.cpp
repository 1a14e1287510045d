// split(): which method, and which bounds, for a composite of each size.
#include "split.hpp"

#include <bit>

#include "ecm_settings.hpp"
#include "hart_one_line.hpp"

namespace fenjie {

// The smallest prime factor p of n is below sqrt(n), so the size of n
// bounds the work.  Every choice below comes from one sweep, bench/methods,
// which times Hart's one-line method, rho and ECM with B1 = 15 to 250
// (B2 = 50 B1) on balanced products of every size from 28 to 63 bits, the
// hardest composites of their size.
//
// - Up to 34 bits Hart's method (hart_one_line.hpp) is the cheapest, with
//   one step of Fermat's method first for the near-squares; where its
//   steps run out without a divisor, ECM with the bounds of 35 bits takes
//   over, which on those numbers costs less than rho with batches of 16
//   steps a gcd did (bench/adversary --hart 34 times every one of them).
// - Above, ECM, whose best B1 grows with n; each setting is within a few
//   per cent of the best for its sizes.  From 54 bits the settings were
//   also measured on the composite rests of random 63-bit numbers, whose
//   smallest factor is often far below sqrt(n); each size takes a setting
//   close to the best for both kinds.
// - From 54 bits one cheap curve, (50, 2500), comes first: it finds the
//   small factors that most such rests of random numbers have, for a
//   fraction of a tuned curve.  That is a trade: random 63-bit numbers gain
//   more than balanced products of 54 to 63 bits lose, which it rarely
//   splits (bench/engine_bench, uniform_63 against semiprime_of_bits).
// - The arithmetic is the laziest that n allows: lazy below 2^60, half lazy
//   below 2^62, exact above (montgomery.hpp).
//
// The 400 curves before rho takes over are many times the expected count,
// so that fallback is for termination, not speed.
std::uint64_t split(std::uint64_t n) {
    const int bits = static_cast<int>(std::bit_width(n));
    constexpr int curves = 400;
    if (bits <= 34) {
        const std::uint64_t d = hart_one_line(n);
        return d != 1 ? d : ecm_split<ecm_plan<25, 1250>, lazy_ops>(n, curves);
    }
    if (bits <= 38) return ecm_split<ecm_plan<25, 1250>, lazy_ops>(n, curves);
    if (bits <= 43) return ecm_split<ecm_plan<40, 2000>, lazy_ops>(n, curves);
    if (bits <= 46) return ecm_split<ecm_plan<50, 2500>, lazy_ops>(n, curves);
    if (bits <= 51) return ecm_split<ecm_plan<70, 3500>, lazy_ops>(n, curves);
    if (bits <= 53) return ecm_split<ecm_plan<100, 5000>, lazy_ops>(n, curves);
    if (bits <= 58) return ecm_split<ecm_plan<100, 5000>, lazy_ops, cheap_curve>(n, curves);
    if (bits <= 60) return ecm_split<ecm_plan<150, 7000>, lazy_ops, cheap_curve>(n, curves);
    if (bits <= 62) return ecm_split<ecm_plan<175, 8000>, half_lazy_ops, cheap_curve>(n, curves);
    return ecm_split<ecm_plan<200, 10000>, exact_ops, cheap_curve>(n, curves);
}

}  // namespace fenjie
