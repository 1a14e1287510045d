// Pollard's rho in Brent's form, modulo a two-word n: the sequence
// x <- x^2 + c, compared with the value at the last power of two, the
// differences multiplied together and tried with n by one gcd per block.
#pragma once

#include "two_word/arithmetic.hpp"

namespace fenjie::two_word {

namespace detail {

// The sequence in one arithmetic: exact (every value reduced, below n) or
// lazy (every value below 2n, for n < 2^126: montgomery2's lazy forms).
// Each value is congruent modulo n, so modulo every p | n, to the exact
// one: the differences, their product and so every gcd are the same.
// The gcd comes once at least gcd_span steps were compared since the
// last (and when the bound is reached): with 1, after every block of 64
// steps and every shorter round; with more, less often, and should it
// then meet every factor at once, the same steps run again with 1.
template <bool Lazy>
u128 rho2_in(const montgomery2& m, u128 c, u64 steps, u64 gcd_span) {
    const u128 n = m.modulus();
    const auto next = [&m, c](u128 y) {
        if constexpr (Lazy)
            return m.add_lazy(m.mul_lazy(y, y), c);
        else
            return m.add(m.square(y), c);
    };
    const auto times_difference = [&m](u128 acc, u128 x, u128 y) {
        if constexpr (Lazy)
            return m.mul_lazy(acc, m.sub_lazy(x, y));
        else
            return m.mul(acc, m.sub(x, y));
    };
    // A value of either kind as a plain number modulo n, for the gcd.
    const auto plain = [&m](u128 v) {
        if constexpr (Lazy)
            return m.from(m.reduce(v));
        else
            return m.from(v);
    };
    constexpr u64 block = 64;
    u128 y = m.to(2), x = y, ys = y, accumulated = m.one();
    u64 done = 0, unchecked = 0;
    // The gcd of the product so far: 1 to go on, a proper divisor, or n
    // when every factor met at once since the last one.
    const auto tried = [&]() {
        unchecked = 0;
        return gcd(plain(accumulated), n);
    };
    for (u64 r = 1;; r *= 2) {
        // Only whole rounds within the bound: a round's first r steps
        // compare nothing, and a round cut short would have paid them
        // for a few comparisons.
        if (steps != 0 && done + r > steps) {
            if (unchecked == 0) return 0;
            const u128 g = tried();
            if (g == 1) return 0;
            return g != n ? g : rho2_in<Lazy>(m, c, steps, 1);
        }
        x = y;
        for (u64 i = 0; i < r; ++i) y = next(y);
        for (u64 k = 0; k < r; k += block) {
            ys = y;
            const u64 count = r - k < block ? r - k : block;
            for (u64 i = 0; i < count; ++i) {
                y = next(y);
                accumulated = times_difference(accumulated, x, y);
            }
            done += count;
            unchecked += count;
            if (unchecked < gcd_span) continue;
            const u128 g = tried();
            if (g != 1) {
                if (g != n) return g;
                // Every factor at once, somewhere since the last gcd: the
                // same steps again with a gcd every block.
                if (gcd_span > 1) return rho2_in<Lazy>(m, c, steps, 1);
                // Within this block: retrace it a step at a time.
                for (u64 i = 0; i < count; ++i) {
                    ys = next(ys);
                    const u128 h = gcd(plain(times_difference(m.one(), x, ys)), n);
                    if (h != 1) return h != n ? h : 0;
                }
                return 0;
            }
        }
    }
}

}  // namespace detail

// Precondition: n odd composite > 2^64, 0 < c < n.  Runs the sequence of
// c for the rounds of Brent's form (r = 1, 2, 4, ... steps compared with
// the value at the start of the round) that fit in `steps` compared steps
// in all (0: without a bound), and returns a proper
// divisor of n, or 0 when the steps ran out or every factor of n met at
// once (then another c may do).  A prime p | n is found once the sequence
// repeats modulo p, after about sqrt(p) steps; without a bound it is
// found, or n is, since the sequence modulo p must repeat within p steps.
// Below 2^126 in the lazy forms, which save the product's last
// subtraction (uniform 80-bit numbers, where this runs on nearly every
// composite rest: bench/wide_each_gp uniform80).  With a gcd_span above
// 1, a gcd only once that many steps were compared since the last: it
// returns 0 exactly when it would with 1, and otherwise a proper divisor,
// perhaps another.
inline u128 rho2(const montgomery2& m, u128 c, u64 steps, u64 gcd_span = 1) {
    FENJIE_EXPECTS(c > 0 && c < m.modulus() && gcd_span > 0);
    return m.lazy() ? detail::rho2_in<true>(m, c, steps, gcd_span)
                    : detail::rho2_in<false>(m, c, steps, gcd_span);
}

}  // namespace fenjie::two_word
