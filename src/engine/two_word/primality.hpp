// Primality of odd numbers from 2^64 to 2^128.
//
// Below 3317044064679887385961981 (about 3.3 * 10^24, 81.4 bits) the strong
// probable-prime test to the thirteen bases 2, 3, 5, ..., 41 is exact: no
// composite below that bound is a strong pseudoprime to all of them
// (J. Sorenson and J. Webster, "Strong pseudoprimes to twelve prime bases",
// Math. Comp. 86 (2017), 985-1003, where the bound for the first thirteen
// primes is proven).  Above it the Baillie-PSW test decides: a strong test
// to base 2 and an extra strong Lucas test (the form of Baillie-PSW that
// costs least here: with Q = 1 the Lucas chain takes two products a bit,
// not four).  No composite is known that passes it, but none is proven
// not to exist: there the answer is a probable prime.
#pragma once

#include <cstddef>

#include "two_word/arithmetic.hpp"
#include "two_word/roots.hpp"

namespace fenjie::two_word {

// Below this the thirteen bases are proven exact.
inline constexpr u128 psi13 = u128{3317044064679ULL} * 1000000000000ULL + 887385961981ULL;

// The Jacobi symbol (a/n), n odd: the binary algorithm, factors of 2 by
// the second supplement ((2/n) = -1 exactly when n = 3 or 5 mod 8), then
// reciprocity ((a/n) = -(n/a) exactly when both are 3 mod 4).
inline int jacobi(u128 a, u128 n) {
    int t = 1;
    a %= n;
    while (a != 0) {
        const int z = trailing_zeros(a);
        a >>= z;
        const unsigned n8 = static_cast<unsigned>(n & 7);
        if ((z & 1) != 0 && (n8 == 3 || n8 == 5)) t = -t;
        if ((a & 3) == 3 && (n & 3) == 3) t = -t;
        const u128 r = n % a;
        n = a;
        a = r;
    }
    return n == 1 ? t : 0;
}

// The strong test's end, given x = b^d for n - 1 = d 2^s, d odd: whether
// x = 1, or x^(2^r) = -1 for some r < s.
inline bool strong_probable_prime_from(const montgomery2& m, u128 x, int s) {
    const u128 n = m.modulus();
    const u128 one = m.one(), minus_one = n - one;
    if (x == one || x == minus_one) return true;
    for (int r = 1; r < s; ++r) {
        x = m.square(x);
        if (x == minus_one) return true;
        if (x == one) return false;
    }
    return false;
}

// Precondition: n odd, n > 2^64, b the form of a base not divisible by
// n.  The strong probable-prime test to that base: with n - 1 = d 2^s, d
// odd, b^d = 1 or b^(d 2^r) = -1 for some r < s.
inline bool strong_probable_prime(const montgomery2& m, u128 b) {
    const int s = trailing_zeros(m.modulus() - 1);
    return strong_probable_prime_from(m, m.pow(b, (m.modulus() - 1) >> s), s);
}

// The strong test to several small bases at once: the same exponent d for
// each, so the powers go in lockstep, one step of d for all of them, and
// the bases' products, independent of each other, overlap in the
// multiplier where one base's chain of products would wait for each
// result.  On 80-bit primes, the whole program on Zen 3, lockstep a bit at
// a time took clearly less than one base after another, and the window
// below a little less again; re-measure: `taskset -c 13 fenjie -` on 2,000
// primes from gp's randomprime([2^79, 2^80 - 1]).  The branches on the
// bits of d are shared by all the bases.  The products are the lazy ones,
// below 2n, reduced at the end.  Precondition: n odd, 2^64 < n < 2^126,
// every base below 2^64 (so not divisible by n).
template <std::size_t K>
bool strong_probable_primes(const montgomery2& m, const unsigned (&bases)[K]) {
    const u128 n = m.modulus();
    const int s = trailing_zeros(n - 1);
    const u128 d = (n - 1) >> s;
    const auto bit = [d](int i) { return ((d >> i) & 1) != 0; };
    // A sliding window of up to four bits: power[k][j] = b_k^(2j + 1).
    // d is odd and every window ends on a one bit, so its value w is odd
    // and below 16, power[k][w / 2] its power; between windows the zero
    // bits are squarings only.  An 80-bit d: 8 products for the table and
    // about 16 windows, against about 40 products one bit at a time.
    u128 power[K][8], x[K]{};
    for (std::size_t k = 0; k < K; ++k) {
        power[k][0] = m.to(bases[k]);
        const u128 b2 = m.mul_lazy(power[k][0], power[k][0]);
        for (int j = 1; j < 8; ++j) power[k][j] = m.mul_lazy(power[k][j - 1], b2);
    }
    bool first = true;
    for (int i = bit_width(d) - 1; i >= 0;) {
        if (!bit(i)) {
            for (std::size_t k = 0; k < K; ++k) x[k] = m.mul_lazy(x[k], x[k]);
            --i;
            continue;
        }
        int low = i >= 3 ? i - 3 : 0;  // the window is bits i down to low
        while (!bit(low)) ++low;
        const unsigned w = static_cast<unsigned>(d >> low) & ((2u << (i - low)) - 1);
        FENJIE_EXPECTS(w % 2 == 1 && w < 16);
        if (first) {
            for (std::size_t k = 0; k < K; ++k) x[k] = power[k][w / 2];
        } else {
            // The bases side by side at each step, their products overlapping.
            for (int r = low; r <= i; ++r)
                for (std::size_t k = 0; k < K; ++k) x[k] = m.mul_lazy(x[k], x[k]);
            for (std::size_t k = 0; k < K; ++k) x[k] = m.mul_lazy(x[k], power[k][w / 2]);
        }
        first = false;
        i = low - 1;
    }
    for (std::size_t k = 0; k < K; ++k)
        if (!strong_probable_prime_from(m, m.reduce(x[k]), s)) return false;
    return true;
}

// The same to base 2, where multiplying by the base is an addition: a
// squaring a bit and a doubling chosen by a mask, with no branch on the
// exponent's bits, which are as good as random.
inline bool strong_probable_prime_to_2(const montgomery2& m) {
    const u128 n = m.modulus();
    const int s = trailing_zeros(n - 1);
    const u128 d = (n - 1) >> s;
    u128 x = m.add(m.one(), m.one());  // the leading bit of d
    if (m.lazy()) {                    // the lazy forms, below 2n, where n < 2^126 lets them
        for (int i = bit_width(d) - 2; i >= 0; --i) {
            x = m.mul_lazy(x, x);
            x = select(((d >> i) & 1) != 0, m.add_lazy(x, x), x);
        }
        return strong_probable_prime_from(m, m.reduce(x), s);
    }
    for (int i = bit_width(d) - 2; i >= 0; --i) {
        x = m.square(x);
        x = select(((d >> i) & 1) != 0, m.add(x, x), x);
    }
    return strong_probable_prime_from(m, x, s);
}

// Precondition: n odd, n > 2^64, n not a square, with no prime factor
// below 50.  The extra strong Lucas probable-prime test (Grantham; the
// parameters as Baillie chose them for it): Q = 1 and P the first of 3,
// 4, 5, ... with D = P^2 - 4 and (D/n) = -1.  With n + 1 = d 2^s, d odd:
// U_d = 0 and V_d = +-2, or V_(d 2^r) = 0 for some r < s - 1.  With Q = 1
// the chain needs no power of Q: per bit of d, from V_k, V_(k+1),
// V_(2k) = V_k^2 - 2 and V_(2k+1) = V_k V_(k+1) - P, two independent
// products, the square's operand chosen by the bit with a mask.  U_d is
// not computed: D U_d = 2 V_(d+1) - P V_d and D is a unit (its symbol is
// not 0), so U_d = 0 exactly when 2 V_(d+1) = P V_d.  A non-square n
// meets a P with symbol -1 among the first few dozen; the loop ends for
// every non-square n.  With base_2, the answer is that of this test and
// the strong test to base 2 together, the two run in one loop.
inline bool strong_lucas_probable_prime(const montgomery2& m, bool base_2 = false) {
    const u128 n = m.modulus();
    unsigned p_value = 3;
    for (;; ++p_value) {
        const int j = jacobi(u128{p_value} * p_value - 4, n);
        if (j == -1) break;
        if (j == 0) return false;  // gcd(D, n) > 1 with 0 < D < n: composite
    }
    const u128 p = m.to(p_value), two = m.add(m.one(), m.one());
    // n + 1 does not wrap: 2^128 - 1 has the factor 3.
    const int s = trailing_zeros(n + 1);
    const u128 d = (n + 1) >> s;
    // V_1 = P, V_2 = P^2 - 2; then the bits of d after its leading one.
    u128 v = p, w = m.sub(m.square(p), two);
    // With base_2, the strong test to base 2 in the same loop: its one
    // chain of squarings, each waiting for the last, overlaps with the
    // Lucas chain's two products a bit.
    const int s2 = trailing_zeros(n - 1);
    const u128 d2 = (n - 1) >> s2;
    const int top2 = base_2 ? bit_width(d2) - 2 : -1, top = bit_width(d) - 2;
    u128 x = two;    // the leading bit of d2
    if (m.lazy()) {  // the same steps in the lazy forms, below 2n
        for (int i = top > top2 ? top : top2; i >= 0; --i) {
            if (i <= top2) {
                x = m.mul_lazy(x, x);
                x = select(((d2 >> i) & 1) != 0, m.add_lazy(x, x), x);
            }
            if (i <= top) {
                const bool bit = ((d >> i) & 1) != 0;
                const u128 odd = m.sub_lazy(m.mul_lazy(v, w), p);
                const u128 sq = select(bit, w, v);
                const u128 even = m.sub_lazy(m.mul_lazy(sq, sq), two);
                v = select(bit, odd, even);
                w = select(bit, even, odd);
            }
        }
        if (base_2 && !strong_probable_prime_from(m, m.reduce(x), s2)) return false;
        v = m.reduce(v);
        w = m.reduce(w);
    } else {
        // On 128-bit primes, the whole program on Zen 3, the two tests
        // together took a little less than one after the other; re-measure
        // with `fenjie -` on 2,000 primes (bench/compare_wide's prime128
        // set, ten times).
        for (int i = top > top2 ? top : top2; i >= 0; --i) {
            if (i <= top2) {
                x = m.square(x);
                x = select(((d2 >> i) & 1) != 0, m.add(x, x), x);
            }
            if (i <= top) {
                const bool bit = ((d >> i) & 1) != 0;
                const u128 odd = m.sub(m.mul(v, w), p);
                const u128 even = m.sub(m.square(select(bit, w, v)), two);
                v = select(bit, odd, even);
                w = select(bit, even, odd);
            }
        }
        if (base_2 && !strong_probable_prime_from(m, x, s2)) return false;
    }
    if (m.add(w, w) == m.mul(p, v) && (v == two || v == n - two)) return true;
    for (int r = 0; r + 1 < s; ++r) {
        if (v == 0) return true;
        v = m.sub(m.square(v), two);
    }
    return false;
}

// Precondition: n odd, n > 2^64, no prime factor below 50.  Whether n is
// prime: exactly below psi13, by Baillie-PSW above it.
inline bool is_prime2(u128 n) {
    const montgomery2 m(n);
    if (n < psi13) {
        // In three groups of four: twelve in lockstep spill the registers
        // and took longer on 80-bit primes than fours, which came out even
        // with threes (re-measured as for strong_probable_primes).
        constexpr unsigned b1[] = {3, 5, 7, 11}, b2[] = {13, 17, 19, 23}, b3[] = {29, 31, 37, 41};
        // Base 2 alone first: nearly every composite leaves there.
        return strong_probable_prime_to_2(m) && strong_probable_primes(m, b1) &&
               strong_probable_primes(m, b2) && strong_probable_primes(m, b3);
    }
    // Base 2 runs beside the Lucas chain: a composite pays the chain too,
    // a few microseconds beside the splitting that follows.
    u128 r;
    return !is_power(n, 2, &r) && strong_lucas_probable_prime(m, true);
}

}  // namespace fenjie::two_word
