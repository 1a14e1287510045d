// Two-word arithmetic: numbers below 2^128 as fenjie::uint128, and
// Montgomery arithmetic modulo an odd n of up to 128 bits with R = 2^128.
//
// Every product of two words goes through mul_wide (arithmetic/wide.hpp);
// sums, differences and comparisons of two words are the compiler's
// unsigned __int128, which costs an add or subtract with carry.
#pragma once

#include <fenjie/factorize.hpp>

#include <bit>
#include <cstdint>

#include "arithmetic/choose.hpp"
#include "arithmetic/montgomery.hpp"
#include "arithmetic/opaque.hpp"
#include "arithmetic/wide.hpp"
#include "contract.hpp"

namespace fenjie::two_word {

using u64 = std::uint64_t;
using u128 = uint128;

inline constexpr u128 u128_max = ~u128{0};

constexpr u64 lo(u128 x) { return static_cast<u64>(x); }
constexpr u64 hi(u128 x) { return static_cast<u64>(x >> 64); }
constexpr u128 make(u64 high, u64 low) { return u128{high} << 64 | low; }

// a * b, the full two words.  (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1, so
// a product plus two one-word values never overflows two words: the
// reductions below lean on that.
inline u128 product(u64 a, u64 b) {
    const wide p = mul_wide(a, b);
    return make(p.hi, p.lo);
}

// take_a ? a : b, by masks: the choices of the modular arithmetic are on
// values as good as random, where a branch is mispredicted half the time
// (g++ made branches of every ?: here: 85 in a ladder of the curves, which
// cost a third of its time; bench/compare_wide re-measures).
[[gnu::always_inline]] inline u128 select(bool take_a, u128 a, u128 b) {
    u64 mask = 0 - static_cast<u64>(take_a);
    opaque(mask);
    return make(choose(mask, hi(a), hi(b)), choose(mask, lo(a), lo(b)));
}

// The number of trailing zero bits; precondition x != 0.
inline int trailing_zeros(u128 x) {
    return lo(x) != 0 ? std::countr_zero(lo(x)) : 64 + std::countr_zero(hi(x));
}

inline int bit_width(u128 x) {
    return hi(x) != 0 ? 128 - std::countl_zero(hi(x)) : static_cast<int>(std::bit_width(lo(x)));
}

// The binary gcd; gcd(0, b) = b.
inline u128 gcd(u128 a, u128 b) {
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = trailing_zeros(a | b);
    a >>= trailing_zeros(a);
    do {
        b >>= trailing_zeros(b);
        if (a > b) {
            const u128 t = a;
            a = b;
            b = t;
        }
        b -= a;
    } while (b != 0);
    return a << shift;
}

// Montgomery arithmetic modulo an odd n > 2^64 (the engine's one-word
// arithmetic serves every smaller modulus).  A residue x stands for
// x R^-1 mod n and is kept reduced, 0 <= x < n: one form only, exact.
//
// The product is the two-word CIOS method: for each word b_i of b, add
// a * b_i, then m n with m = t_0 (-n^-1) mod 2^64, which clears the low
// word, and drop it.  With a, b < n the running value t stays below 2n:
// (2n + (2^64 - 1) n + (2^64 - 1) n) / 2^64 = 2n.  So t fits in two words
// and one bit (2n < 2^129), and one subtraction of n leaves it reduced.
class montgomery2 {
public:
    // Precondition: n odd, n > 2^64.
    explicit montgomery2(u128 n) : n_(n), n0_(lo(n)), n1_(hi(n)) {
        FENJIE_EXPECTS(n % 2 == 1 && n1_ != 0);
        neg_inv_ = 0 - inverse_mod_r(n0_);
        // R mod n = (2^128 - n) mod n.  The form of 2 is 2R mod n, and
        // squaring a form k times gives that of 2^(2^k): seven times, that
        // of 2^128 = R, which is R^2 mod n, the constant to() multiplies by.
        one_ = (0 - n) % n;
        u128 f = add(one_, one_);
        for (int i = 0; i < 7; ++i) f = square(f);
        r2_ = f;
    }

    u128 modulus() const { return n_; }
    u128 one() const { return one_; }  // R mod n: 1 in this form

    // a + b mod n; a, b < n.  n - b is in (0, n]: below it a + b < n; from it on, a - (n - b)
    // is a + b - n, in [0, n), and nothing wraps either way.
    u128 add(u128 a, u128 b) const {
        FENJIE_EXPECTS(a < n_ && b < n_);
        const u128 nb = n_ - b;
        return select(a < nb, a + b, a - nb);
    }
    u128 sub(u128 a, u128 b) const {
        FENJIE_EXPECTS(a < n_ && b < n_);
        return select(a < b, a - b + n_, a - b);
    }
    // a / 2 mod n: an odd a + n is even, and (a + n) / 2 = a/2 + n/2 + 1
    // with the halves rounded down, which stays below n without carrying.
    u128 half(u128 a) const { return (a & 1) != 0 ? (a >> 1) + (n_ >> 1) + 1 : a >> 1; }
    // a / 2^k mod n; a < n, 0 <= k < 128.  At most 63 halvings a step:
    // a + m n with m = a (-n^-1) mod 2^s (s <= 63) is divisible by 2^s and
    // below n + (2^s - 1) n = 2^s n, three words at most (a + m n <
    // 2^63 2^128), and its quotient by 2^s is below n, reduced.
    u128 halve(u128 a, int k) const {
        FENJIE_EXPECTS(a < n_ && k >= 0 && k < 128);
        while (k > 0) {
            const int s = k < 63 ? k : 63;
            const u64 m = (lo(a) * neg_inv_) & ((u64{1} << s) - 1);
            const u128 low = product(m, n0_) + lo(a);
            const u128 high = product(m, n1_) + hi(a) + hi(low);
            // (high : lo(low)) >> s, of which the part above two words is 0.
            a = make(hi(high) << (64 - s) | lo(high) >> s, lo(high) << (64 - s) | lo(low) >> s);
            k -= s;
        }
        return a;
    }

    // Precondition: a, b < n.
    u128 mul(u128 a, u128 b) const {
        FENJIE_EXPECTS(a < n_ && b < n_);
        const u64 a0 = lo(a), a1 = hi(a), b0 = lo(b), b1 = hi(b);
        // Word 0 of b.
        u128 p = product(a0, b0);
        u64 t0 = lo(p);
        p = product(a1, b0) + hi(p);
        u64 t1 = lo(p), t2 = hi(p);
        u64 m = t0 * neg_inv_;
        p = product(m, n0_) + t0;  // low word 0 by the choice of m
        p = product(m, n1_) + t1 + hi(p);
        t0 = lo(p);
        p = u128{t2} + hi(p);
        t1 = lo(p);
        t2 = hi(p);  // t < 2n: t2 is 0 or 1
        // Word 1 of b.
        p = product(a0, b1) + t0;
        t0 = lo(p);
        p = product(a1, b1) + t1 + hi(p);
        t1 = lo(p);
        u128 top = u128{t2} + hi(p);
        m = t0 * neg_inv_;
        p = product(m, n0_) + t0;
        p = product(m, n1_) + t1 + hi(p);
        t0 = lo(p);
        top += hi(p);  // below 2n / 2^64 < 2^65
        const u128 t = make(lo(top), t0);
        return select(hi(top) != 0 || t >= n_, t - n_, t);
    }
    u128 square(u128 a) const { return mul(a, a); }

    // The lazy product, for n < 2^126 = R / 4: a, b < 2n (a residue or one
    // more n) give a result below 2n, with no subtraction.  The same CIOS
    // steps: after word 0 of b, t < (2n (2^64 - 1) + (2^64 - 1) n) / 2^64
    // < 3n < 2^128, two words (mul's third word is 0 here); after word 1,
    // t < (3n + 2n (2^64 - 1) + (2^64 - 1) n) / 2^64 < 3n, and in full it
    // is (a b + M n) / R with M < R, below (4n^2 + R n) / R = n (4n / R + 1)
    // < 2n by 4n < R.
    u128 mul_lazy(u128 a, u128 b) const {
        FENJIE_EXPECTS(lazy() && a < 2 * n_ && b < 2 * n_);
        const u64 a0 = lo(a), a1 = hi(a), b0 = lo(b), b1 = hi(b);
        u128 p = product(a0, b0);
        u64 t0 = lo(p);
        p = product(a1, b0) + hi(p);
        u64 t1 = lo(p);
        const u64 t2 = hi(p);
        u64 m = t0 * neg_inv_;
        p = product(m, n0_) + t0;
        p = product(m, n1_) + t1 + hi(p);
        t0 = lo(p);
        t1 = t2 + hi(p);  // t < 3n < 2^128: no carry out
        p = product(a0, b1) + t0;
        t0 = lo(p);
        p = product(a1, b1) + t1 + hi(p);
        t1 = lo(p);
        const u64 top = hi(p);
        m = t0 * neg_inv_;
        p = product(m, n0_) + t0;
        p = product(m, n1_) + t1 + hi(p);
        // The result's high word top + hi(p) < 2n / 2^64 < 2^63: no wrap.
        return make(top + hi(p), lo(p));
    }
    // Whether the lazy forms serve this n: n < 2^126.
    bool lazy() const { return n1_ < (u64{1} << 62); }
    // a + b and a - b for lazy values a, b < 2n, n < 2^126, below 2n again:
    // a + b < 4n < 2^128 does not wrap, and a - b is in (-2n, 2n).
    u128 add_lazy(u128 a, u128 b) const {
        FENJIE_EXPECTS(lazy() && a < 2 * n_ && b < 2 * n_);
        const u128 sum = a + b;
        return select(sum >= 2 * n_, sum - 2 * n_, sum);
    }
    u128 sub_lazy(u128 a, u128 b) const {
        FENJIE_EXPECTS(lazy() && a < 2 * n_ && b < 2 * n_);
        return select(a < b, a - b + 2 * n_, a - b);
    }
    // A lazy value x < 2n reduced: x mod n.  Precondition: n < 2^126.
    u128 reduce(u128 x) const {
        FENJIE_EXPECTS(lazy() && x < 2 * n_);
        return select(x >= n_, x - n_, x);
    }

    // x < n into the form and back.
    u128 to(u128 x) const { return mul(x, r2_); }
    u128 from(u128 x) const { return mul(x, 1); }

    // a^e, a in the form, e any.
    u128 pow(u128 a, u128 e) const {
        u128 r = one_;
        for (int i = bit_width(e) - 1; i >= 0; --i) {
            r = square(r);
            if (((e >> i) & 1) != 0) r = mul(r, a);
        }
        return r;
    }

    // The inverse of a (in the form) when gcd(a, n) = 1, in the form, and
    // true; false otherwise, with *divisor = gcd(a R^-1, n) (= gcd(a, n)).
    // The binary extended gcd on the plain value x = a R^-1, keeping
    // c x = u and d x = v (mod n) from u = x, v = n, both odd once u's
    // factors 2 are gone: each round replaces the larger by their
    // difference, its factors 2 shifted out at once, and keeps the
    // smaller.  gcd(u, v) stays gcd(x, n), u + v falls, so it ends at
    // u = v = gcd(x, n), 1 exactly when x is invertible, with c then the
    // inverse, which to() brings into the form.  The choices are masks
    // (select): which one is larger is as good as random.
    bool inverse(u128 a, u128* result, u128* divisor) const {
        const u128 x = from(a);
        if (x == 0) {
            *divisor = n_;
            return false;
        }
        u128 u = x, v = n_, c = 1, d = 0;
        {
            const int k = trailing_zeros(u);
            u >>= k;
            c = halve(c, k);
        }
        while (u != v) {
            const bool larger = u > v;
            const u128 diff = select(larger, u - v, v - u);
            const u128 diff_c = select(larger, sub(c, d), sub(d, c));
            v = select(larger, v, u);
            d = select(larger, d, c);
            const int k = trailing_zeros(diff);  // 1 <= k < 128: diff even, not 0
            u = diff >> k;
            c = halve(diff_c, k);
        }
        if (u != 1) {
            *divisor = u;
            return false;
        }
        *result = to(c);
        return true;
    }

private:
    u128 n_;
    u64 n0_, n1_;
    u64 neg_inv_;
    u128 one_, r2_;
};

}  // namespace fenjie::two_word
