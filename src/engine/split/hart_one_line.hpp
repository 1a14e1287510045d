// Hart's one-line factoring algorithm (W. B. Hart, "A one line factoring
// algorithm", J. Aust. Math. Soc. 92 (2012) 61-69), a variant of Lehman's
// method, with a multiplier, after one step of Fermat's method.
//
// For i = 1, 2, ...: with x = M n i, s = ceil(sqrt(x)) and m = s^2 - x;
// when m is a square t^2, then s^2 = t^2 (mod n), and gcd(s - t, n) is a
// proper divisor of n unless s = +-t mod every prime of n.  For n = p q
// the step that succeeds is one where M i is close to a multiple of q/p
// by a ratio of small numbers; the multiplier M, rich in small factors,
// makes such steps come early.
//
// Unlike Pollard's rho, whose every product waits for the one before, the
// steps are independent of each other, so the processor runs several at
// once, and each is a few integer operations, one product in double
// precision and one square root; on balanced products up to 38 bits it
// beats rho and ECM, and up to 44 bits its first steps pay before the
// curves (bench/methods has a column for each, and --hart the counts of
// steps).  The multipliers 240 and 960 came out close to 480, which was
// kept.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "arithmetic/gcd.hpp"
#include "arithmetic/square_root.hpp"
#include "contract.hpp"

namespace fenjie {

inline constexpr std::uint64_t hart_multiplier = 480;

// The steps Hart's method takes before it gives up, and the bound on the
// numbers it takes, n < hart_limit / hart_multiplier (about 2^43), so that
// every x = M n i stays below 2^63.
//
// The step count is a trade measured on every product of two primes up to
// 2^34 that reaches split() (bench/adversary --hart 34 --all): the steps
// that succeed thin out slowly, and past a couple of thousand a number is
// better handed to ECM.  Before, the steps stopped where x reached 2^52,
// which left about 546 of them for n near 2^34: many products of 33 and
// 34 bits then went to the fallback after spending every step.
inline constexpr int hart_steps = 2048;
inline constexpr std::uint64_t hart_limit = std::uint64_t{1} << 52;

namespace hart_detail {

// sqrt(i) for i <= hart_steps, each within an ulp or two, by Newton's
// iteration from above, at compile time.  It starts from the least power
// of two whose square is at least i, within a factor of two of the root,
// so that a few steps reach it (every translation unit that includes this
// evaluates the table).
struct root_table {
    double root[hart_steps + 1];
};
constexpr root_table make_roots() {
    root_table t{};
    for (int i = 1; i <= hart_steps; ++i) {
        const double v = i;
        double y = static_cast<double>(1 << ((std::bit_width(static_cast<unsigned>(i)) + 1) / 2));
        for (int k = 0; k < 64; ++k) {
            const double next = (y + v / y) / 2;
            if (next >= y) break;
            y = next;
        }
        t.root[i] = y;
    }
    return t;
}
inline constexpr root_table roots = make_roots();

}  // namespace hart_detail

// Precondition: 1 < n < 2^52, n odd.  One step of Fermat's method: with
// s = ceil(sqrt(n)), when s^2 - n is a square t^2, n = (s - t)(s + t).
// For n = p q that is when p and q are close, (q - p)^2 < 8 sqrt(n) or
// about: the near-squares, which Hart's steps find late (their multiplier
// is not a square, so the step that finds them is i = 30, M i = 120^2,
// and only when (q - p)^2 < sqrt(n) / 15).  Returns s - t, or 1.
inline std::uint64_t fermat_step(std::uint64_t n) {
    const std::uint64_t root = floor_sqrt_below_2_52(n);
    const std::uint64_t s = root + (root * root < n ? 1 : 0);
    const std::uint64_t m = s * s - n;  // < 2s + 1
    const std::uint64_t t = floor_sqrt_below_2_52(m);
    return t * t == m && s - t > 1 ? s - t : 1;
}

// The largest n that hart_one_line(n, steps) takes: every x = M n i with
// i <= steps stays below 2^63 (for hart_steps, hart_limit / hart_multiplier).
constexpr std::uint64_t hart_reach(int steps) {
    return (std::uint64_t{1} << 63) / (hart_multiplier * static_cast<std::uint64_t>(steps)) - 1;
}
static_assert(hart_reach(hart_steps) == hart_limit / hart_multiplier - 1);

// Precondition: 1 < n <= hart_reach(steps), n odd, steps >= 1.  Returns a
// divisor d of n with 1 < d < n, or 1 when neither Fermat's step nor
// `steps` of Hart's found one.
//
// ceil(sqrt(x)) comes from sqrt(M n) sqrt(i), one product of doubles (the
// table holds sqrt(i)) rather than one more square root, which the
// processor takes several cycles for.  Its relative error is a few units
// of 2^-53, so for a value below 2^32 it is off by less than 10^-5: the
// floor of the product is the floor of sqrt(x), or one either side only
// when sqrt(x) lies that close to an integer.  One comparison each way (of
// exact integers) puts s right, and seldom changes it, so the branches
// cost nothing.  Past the table's hart_steps, s comes from the root of x
// itself, rounded to a double (x < 2^63: a relative error of 2^-53 again,
// and one more in the root), put right the same way.  Then s^2 < 2^64,
// and m = s^2 - x < 2s + 1 < 2^33 is exact as a double, whose square root
// is correctly rounded: floor_sqrt_below_2_52 is exact.
inline std::uint64_t hart_one_line(std::uint64_t n, int steps = hart_steps) {
    FENJIE_EXPECTS(n % 2 == 1 && n > 1 && steps >= 1 && n <= hart_reach(steps));
    std::uint64_t d = fermat_step(n);
    if (d != 1) return d;
    const std::uint64_t step = hart_multiplier * n;  // < 2^52, exact as a double
    const double root_step = std::sqrt(static_cast<double>(static_cast<std::int64_t>(step)));
    std::uint64_t x = 0;
    // One step from an approximate root s of x: d set and true when it splits n.
    auto try_step = [&](std::uint64_t s) {
        if ((s - 1) * (s - 1) >= x) --s;
        if (s * s < x) ++s;
        const std::uint64_t m = s * s - x;
        // m is a square exactly when the floor of its root squared is m.
        // No branch before that test: a cheap filter first (squares
        // modulo 64) passes about one m in five, a branch the processor
        // mispredicted often enough to cost more than the root.
        const std::uint64_t t = floor_sqrt_below_2_52(m);
        if (t * t != m) return false;
        d = gcd(s - t, n);
        return d != 1 && d != n;
    };
    const int tabled = steps < hart_steps ? steps : hart_steps;
    for (int i = 1; i <= tabled; ++i) {
        x += step;
        if (try_step(static_cast<std::uint64_t>(
                         static_cast<std::int64_t>(root_step * hart_detail::roots.root[i])) +
                     1))
            return d;
    }
    for (int i = tabled + 1; i <= steps; ++i) {
        x += step;
        if (try_step(static_cast<std::uint64_t>(static_cast<std::int64_t>(
                         std::sqrt(static_cast<double>(static_cast<std::int64_t>(x))))) +
                     1))
            return d;
    }
    return 1;
}

}  // namespace fenjie
