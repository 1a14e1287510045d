// Montgomery arithmetic in the AVX2 lanes for moduli above 2^52: each
// 64-bit lane of a 256-bit register modulo its own odd n < 2^63, in the
// scalar arithmetic's own forms (R = 2^64, arithmetic/montgomery.hpp),
// each product from 32 x 32 -> 64-bit multiplications (vpmuludq), four
// lanes a register; a lane type of R registers (words<R>) runs 4R curves
// at once, whose independent instructions the processor overlaps.
//
// A value stays one 64-bit word x = x1 2^32 + x0 in [0, n), so that a sum
// or a difference costs a few instructions; only a product splits its
// operands into halves, which vpmuludq reads from the low 32 bits of each
// lane by itself (no mask needed for the low half).
//
// Since the forms are the scalar ones, a lane's every value is the value
// the scalar curve computes in exact_ops, bit for bit (tests/engine check
// that), and a curve's start, its inverse and its gcds are the scalar
// code's own.  The same attribute rules as for lanes/avx2/arithmetic.hpp
// apply.
#pragma once

#include "lanes/avx2/arithmetic.hpp"

#if defined(FENJIE_AVX2_LANES)

#include <cstddef>
#include <cstdint>
#include <limits>

namespace fenjie::avx2 {

#define FENJIE_LANE [[FENJIE_AVX2_INLINE]] static

// R registers of four 64-bit words: lane i is word i % 4 of register i / 4.
template <int R>
struct words {
    static_assert(R >= 1 && R <= 4);
    struct vec {
        __m256i r[R];
    };
    using mask = std::uint32_t;  // bit i for lane i
    static constexpr int width = 4 * R;
    static constexpr mask all = (mask{1} << width) - 1;

    FENJIE_LANE vec load(const std::uint64_t* p) {
        vec v;
        for (int k = 0; k < R; ++k)
            v.r[k] =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + std::ptrdiff_t{4} * k));
        return v;
    }
    FENJIE_LANE void store(std::uint64_t* p, vec v) {
        for (int k = 0; k < R; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + std::ptrdiff_t{4} * k), v.r[k]);
    }
    // Each lane of a where the bit of `take_b` is clear, of b where set.
    // The ladder's swaps take every lane alike (all or nothing), the usual
    // argument here, but any mask works.
    FENJIE_LANE vec select(mask take_b, vec a, vec b) {
        const __m256i bit = _mm256_setr_epi64x(1, 2, 4, 8);
        vec v;
        for (int k = 0; k < R; ++k) {
            const __m256i bits =
                _mm256_set1_epi64x(static_cast<long long>((take_b >> (4 * k)) & 15));
            const __m256i take = _mm256_cmpeq_epi64(_mm256_and_si256(bits, bit), bit);
            v.r[k] = _mm256_blendv_epi8(a.r[k], b.r[k], take);
        }
        return v;
    }
};

// The lanes of each width: words_of_width<8> is words<2>.
template <int Width>
using words_of_width = words<Width / 4>;

// Each lane's n (below 2^63) and n^-1 mod 2^64, and their high halves: the
// halves a product multiplies by, split once; -n^-1 mod 2^64, whose low
// half the reduction by halves (words63::redc_by_halves) multiplies by; and
// n + 2^63 mod 2^64, against which x + 2^63 tells x < n as a signed
// comparison (exact64).
template <typename L>
struct modulus63 {
    typename L::vec n, n_high, ninv, ninv_high, twice_n, minus_ninv;
    typename L::vec n_flipped;  // n with its top bit flipped, for unsigned comparisons
};

// Precondition: n[i] odd, below 2^63; ninv[i] = n[i]^-1 mod 2^64 (the
// scalar arithmetic's).
template <typename L>
[[FENJIE_AVX2_INLINE]] inline modulus63<L> load_modulus63(const std::uint64_t* n,
                                                          const std::uint64_t* ninv) {
    modulus63<L> m;
    m.n = L::load(n);
    m.ninv = L::load(ninv);
    for (int k = 0; k < L::width / 4; ++k) {
        m.n_high.r[k] = _mm256_srli_epi64(m.n.r[k], 32);
        m.ninv_high.r[k] = _mm256_srli_epi64(m.ninv.r[k], 32);
        m.twice_n.r[k] = _mm256_add_epi64(m.n.r[k], m.n.r[k]);
        m.minus_ninv.r[k] = _mm256_sub_epi64(_mm256_setzero_si256(), m.ninv.r[k]);
        m.n_flipped.r[k] =
            _mm256_xor_si256(m.n.r[k], _mm256_set1_epi64x(std::numeric_limits<long long>::min()));
    }
    return m;
}

namespace words63 {

// Whether every lane of x is below 2^63: no top bit set.
[[FENJIE_AVX2_INLINE]] inline bool below_2_63(__m256i x) {
    return _mm256_movemask_pd(_mm256_castsi256_pd(x)) == 0;
}

// The halves of a 64-bit word: vpmuludq reads the low one by itself.
[[FENJIE_AVX2_INLINE]] inline __m256i high_half(__m256i x) { return _mm256_srli_epi64(x, 32); }

// The high word of the 128-bit product of x = x1 2^32 + x0 and y from
// its four partial products p00 = x0 y0, p01 = x0 y1, p10 = x1 y0, p11 =
// x1 y1, each at most (2^32 - 1)^2 = 2^64 - 2^33 + 1.  Then c = p01 +
// hi(p00) and e = p10 + lo(c) add at most 2^32 - 1 to such a product and
// stay below 2^64, and xy = lo(p00) + lo(e) 2^32 + (p11 + hi(c) + hi(e))
// 2^64, the last sum below 2^64 since it is the high word of a product
// below 2^128.  `middle` gets e, whose low half is bits 32 to 63 of xy.
[[FENJIE_AVX2_INLINE]] inline __m256i high_word(__m256i p00, __m256i p01, __m256i p10, __m256i p11,
                                                __m256i& middle) {
    const __m256i c = _mm256_add_epi64(p01, high_half(p00));
    const __m256i e = _mm256_add_epi64(p10, _mm256_and_si256(c, _mm256_set1_epi64x(0xffffffff)));
    middle = e;
    return _mm256_add_epi64(p11, _mm256_add_epi64(high_half(c), high_half(e)));
}

// The high word of x y, for 64-bit words x and y in lane register k.
[[FENJIE_AVX2_INLINE]] inline __m256i high_word_of(__m256i x, __m256i x1, __m256i y, __m256i y1) {
    __m256i middle;
    return high_word(_mm256_mul_epu32(x, y), _mm256_mul_epu32(x, y1), _mm256_mul_epu32(x1, y),
                     _mm256_mul_epu32(x1, y1), middle);
}

// Precondition: t = hi 2^64 + lo < n 2^64, lo's halves the low halves of
// p00 (bits 0 to 31) and of middle (32 to 63).  Returns hi - hi(qn) for q
// = lo n^-1 mod 2^64, as redc computes it: qn agrees with t in its low
// word, so t - qn = (hi - hi(qn)) 2^64 exactly, and since hi < n and
// hi(qn) < n the difference lies in (-n, n).  q's low word is lo0 ninv0 +
// (lo0 ninv1 + lo1 ninv0) 2^32 mod 2^64: three products.
template <typename L>
[[FENJIE_AVX2_INLINE]] inline __m256i reduce_difference(__m256i hi, __m256i p00, __m256i middle,
                                                        const modulus63<L>& m, int k) {
    const __m256i q =
        _mm256_add_epi64(_mm256_mul_epu32(p00, m.ninv.r[k]),
                         _mm256_slli_epi64(_mm256_add_epi64(_mm256_mul_epu32(p00, m.ninv_high.r[k]),
                                                            _mm256_mul_epu32(middle, m.ninv.r[k])),
                                           32));
    return _mm256_sub_epi64(hi, high_word_of(q, high_half(q), m.n.r[k], m.n_high.r[k]));
}

// The high word of a b and the parts of its low word that reduce_difference
// reads, for a, b < 2^63 (every operand of a product here: below n, or
// below 4n < 2^62 in lazy63) and a b < n 2^64.  Their high halves are then
// below 2^31, so that p01 and p10 are at most (2^32 - 1)(2^31 - 1) each
// and the middle column c = p01 + p10 + hi(p00) at most 2^64 - 2^33: one
// sum with no carry lost, whose low half is bits 32 to 63 of a b.
[[FENJIE_AVX2_INLINE]] inline __m256i product(__m256i a, __m256i b, __m256i& p00, __m256i& middle) {
    const __m256i a1 = high_half(a), b1 = high_half(b);
    p00 = _mm256_mul_epu32(a, b);
    middle = _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(a, b1), _mm256_mul_epu32(a1, b)),
                              high_half(p00));
    return _mm256_add_epi64(_mm256_mul_epu32(a1, b1), high_half(middle));
}

// The same for a^2, a < 2^63, one product fewer: p01 and p10 are one,
// whose double is below 2^64 - 2^33 as above.
[[FENJIE_AVX2_INLINE]] inline __m256i square(__m256i a, __m256i& p00, __m256i& middle) {
    const __m256i a1 = high_half(a);
    p00 = _mm256_mul_epu32(a, a);
    middle = _mm256_add_epi64(_mm256_slli_epi64(_mm256_mul_epu32(a, a1), 1), high_half(p00));
    return _mm256_add_epi64(_mm256_mul_epu32(a1, a1), high_half(middle));
}

// d + n where d is below zero, d where it is not, for |d| < 2^63: the top
// bit of d chooses.
[[FENJIE_AVX2_INLINE]] inline __m256i add_if_negative(__m256i d, __m256i n) {
    return _mm256_castpd_si256(_mm256_blendv_pd(_mm256_castsi256_pd(d),
                                                _mm256_castsi256_pd(_mm256_add_epi64(d, n)),
                                                _mm256_castsi256_pd(d)));
}

// Whether x < y, lane by lane, as unsigned words: all ones where it is.
[[FENJIE_AVX2_INLINE]] inline __m256i unsigned_less(__m256i x, __m256i y) {
    const __m256i top = _mm256_set1_epi64x(std::numeric_limits<long long>::min());
    return _mm256_cmpgt_epi64(_mm256_xor_si256(y, top), _mm256_xor_si256(x, top));
}

// Precondition: t = hi 2^64 + lo < n 2^64 for any odd n < 2^64, lo's
// halves t0 and t1 the low halves of p00 and of middle.  Returns hi + s,
// with s the sum that (t + qn) / 2^64 = hi + s for q = -t n^-1 mod 2^64,
// in [0, 2n), as wrapped to 64 bits; the caller brings it into [0, n),
// where it is redc's value, the one residue of t 2^-64 there.  q is found
// half by half, as two reductions by 2^32, each of two products by n's
// halves and one by -n^-1 mod 2^32, six products in all where the whole q
// and the high word of qn take seven:
//   - q0 = t0 (-n^-1) mod 2^32 makes t + q0 n a multiple of 2^32, so that
//     t0 + lo(q0 n0) is 0 or 2^32, the latter exactly when t0 is not 0,
//     which is when lo(q0 n0) is not 0: the carry c0 into bits 32 and up
//     is the high half of q0 n0 + 2^32 - 1, a sum below 2^64;
//   - (t + q0 n) / 2^32 = hi 2^32 + u, u = t1 + q0 n1 + c0, at most
//     (2^32 - 1) + (2^32 - 1)^2 + (2^32 - 1) = 2^64 - 1;
//   - q1 = lo(u) (-n^-1) mod 2^32 likewise, with its carry c1, and
//     (t + qn) / 2^64 = hi + (hi(u) + q1 n1 + c1), the sum in parentheses
//     at most 2^64 - 1 as u was.
// The true value lies below (n 2^64 + 2^64 n) / 2^64 = 2n; below 2^64,
// and so as returned, where n < 2^63.
template <typename L>
[[FENJIE_AVX2_INLINE]] inline __m256i redc_by_halves(__m256i hi, __m256i p00, __m256i middle,
                                                     const modulus63<L>& m, int k, __m256i& s,
                                                     __m256i& carries) {
    const __m256i low_half = _mm256_set1_epi64x(0xffffffff);
    const __m256i q0 = _mm256_mul_epu32(p00, m.minus_ninv.r[k]);
    const __m256i c0 = high_half(_mm256_add_epi64(_mm256_mul_epu32(q0, m.n.r[k]), low_half));
    const __m256i u = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(q0, m.n_high.r[k]), _mm256_and_si256(middle, low_half)),
        c0);
    const __m256i q1 = _mm256_mul_epu32(u, m.minus_ninv.r[k]);
    const __m256i c1 = high_half(_mm256_add_epi64(_mm256_mul_epu32(q1, m.n.r[k]), low_half));
    s = _mm256_add_epi64(_mm256_add_epi64(high_half(u), _mm256_mul_epu32(q1, m.n_high.r[k])), c1);
    carries = _mm256_or_si256(c0, c1);
    return _mm256_add_epi64(hi, s);
}

// redc_by_halves brought into [0, n) for n < 2^63, where its value r,
// below 2n < 2^64, is as returned: r - n lies in [-n, n), of magnitude
// below 2^63, and its sign tells whether to take it.
template <typename L>
[[FENJIE_AVX2_INLINE]] inline __m256i redc63(__m256i hi, __m256i p00, __m256i middle,
                                             const modulus63<L>& m, int k) {
    __m256i s, carries;
    const __m256i r = redc_by_halves<L>(hi, p00, middle, m, k, s, carries);
    return add_if_negative(_mm256_sub_epi64(r, m.n.r[k]), m.n.r[k]);
}

// redc_by_halves brought into [0, n) for any odd n < 2^64.  Its value
// r = hi + s may pass 2^64, but each part is below n: hi < n^2 / 2^64, and
// s = (lo + qn) / 2^64 < (2^64 + (2^64 - 1) n) / 2^64 = n + 1 - n / 2^64.
// So w = n - s lies in [0, n], with no wrap, and r >= n exactly when
// hi >= w, when r - n = hi - w is the value, else r, below n; either is
// hi + s less n or nothing, as wrapped to 64 bits.  The comparison is
// signed, of hi + 2^63 against w + 2^63 = n_flipped - s (mod 2^64).
template <typename L>
[[FENJIE_AVX2_INLINE]] inline __m256i redc64(__m256i hi, __m256i p00, __m256i middle,
                                             const modulus63<L>& m, int k) {
    __m256i s, carries;
    const __m256i r = redc_by_halves<L>(hi, p00, middle, m, k, s, carries);
    const __m256i top = _mm256_set1_epi64x(std::numeric_limits<long long>::min());
    const __m256i below_w =
        _mm256_cmpgt_epi64(_mm256_sub_epi64(m.n_flipped.r[k], s), _mm256_xor_si256(hi, top));
    return _mm256_sub_epi64(r, _mm256_andnot_si256(below_w, m.n.r[k]));
}

// The lazy forms' value of a product by halves, n < 2^62: redc_by_halves
// r = (t + qn) / 2^64 with q = -t n^-1 mod 2^64 is (t - (2^64 - q) n) /
// 2^64 + n, the lazy forms' hi - hi(q' n) + n for q' = t n^-1 mod 2^64,
// wherever q is not 0; q is 0 exactly when t's low word is, and then the
// lazy forms' value is hi + n where r = hi.  That low word is 0 exactly
// when both carries are: c0 is 0 exactly when t0 is, and then c1 is 0
// exactly when t1 is.
template <typename L>
[[FENJIE_AVX2_INLINE]] inline __m256i redc_lazy(__m256i hi, __m256i p00, __m256i middle,
                                                const modulus63<L>& m, int k) {
    __m256i s, carries;
    const __m256i r = redc_by_halves<L>(hi, p00, middle, m, k, s, carries);
    const __m256i low_word_zero = _mm256_cmpeq_epi64(carries, _mm256_setzero_si256());
    return _mm256_add_epi64(r, _mm256_and_si256(low_word_zero, m.n.r[k]));
}

}  // namespace words63

// Forms in [0, n), as exact_ops; n < 2^63.
template <typename L>
struct exact63 {
    static constexpr int modulus_bits = 63;
    using vec = typename L::vec;
    // a + b - n lies in (-n, n), of magnitude below 2^63.
    FENJIE_LANE vec add(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = words63::add_if_negative(
                _mm256_sub_epi64(_mm256_add_epi64(a.r[k], b.r[k]), m.n.r[k]), m.n.r[k]);
        return a;
    }
    // a - b lies in (-n, n), likewise.
    FENJIE_LANE vec sub(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = words63::add_if_negative(_mm256_sub_epi64(a.r[k], b.r[k]), m.n.r[k]);
        return a;
    }
    // Precondition: a, b < n.  The form of the product, in [0, n): ab <
    // n^2 < n 2^64, reduced by halves (words63::redc63).  Six products
    // by halves of n and -n^-1 in place of seven (reduce_difference's),
    // and the first depends on p00 alone, which shortens the chain of a
    // product into the next: bench/ladder63, the rows of exact63.
    FENJIE_LANE vec mul(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k) {
            __m256i p00, middle;
            const __m256i hi = words63::product(a.r[k], b.r[k], p00, middle);
            a.r[k] = words63::redc63<L>(hi, p00, middle, m, k);
        }
        return a;
    }
    FENJIE_LANE vec sqr(vec a, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k) {
            __m256i p00, middle;
            const __m256i hi = words63::square(a.r[k], p00, middle);
            a.r[k] = words63::redc63<L>(hi, p00, middle, m, k);
        }
        return a;
    }
    FENJIE_LANE vec reduce(vec a, const modulus63<L>&) { return a; }
};

// Lazy forms, as lazy_ops (arithmetic/montgomery.hpp), whose values these
// are, bit for bit: n < 2^60, a value below 2n, a sum (or a - b + 2n)
// below 4n, which only a product takes; a product of two such is below
// 16 n^2 <= n 2^64, and hi - hi(qn) + n lies in (0, 2n) as it stands.
template <typename L>
struct lazy63 {
    static constexpr int modulus_bits = lazy_ops::modulus_bits;
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus63<L>&) {
        for (int k = 0; k < L::width / 4; ++k) a.r[k] = _mm256_add_epi64(a.r[k], b.r[k]);
        return a;
    }
    FENJIE_LANE vec sub(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = _mm256_sub_epi64(_mm256_add_epi64(a.r[k], m.twice_n.r[k]), b.r[k]);
        return a;
    }
    FENJIE_LANE vec mul(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k) {
            __m256i p00, middle;
            const __m256i hi = words63::product(a.r[k], b.r[k], p00, middle);
            a.r[k] =
                _mm256_add_epi64(words63::reduce_difference<L>(hi, p00, middle, m, k), m.n.r[k]);
        }
        return a;
    }
    FENJIE_LANE vec sqr(vec a, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k) {
            __m256i p00, middle;
            const __m256i hi = words63::square(a.r[k], p00, middle);
            a.r[k] =
                _mm256_add_epi64(words63::reduce_difference<L>(hi, p00, middle, m, k), m.n.r[k]);
        }
        return a;
    }
    // a below 2n: a - n lies in [-n, n).
    FENJIE_LANE vec reduce(vec a, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = words63::add_if_negative(_mm256_sub_epi64(a.r[k], m.n.r[k]), m.n.r[k]);
        return a;
    }
};

// The middle way, as half_lazy_ops, bit for bit: n < 2^62, values below 2n,
// a sum or difference brought back below 2n, so that a product sees
// operands below 2n only, 4 n^2 <= n 2^64, and needs no correction.  A sum
// s below 4n < 2^64 is at or above 2n exactly when s - 2n, in (-2n, 2n) and
// so of magnitude below 2^63, has its top bit clear.
template <typename L>
struct half_lazy63 {
    static constexpr int modulus_bits = half_lazy_ops::modulus_bits;
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = words63::add_if_negative(
                _mm256_sub_epi64(_mm256_add_epi64(a.r[k], b.r[k]), m.twice_n.r[k]), m.twice_n.r[k]);
        return a;
    }
    // a + 2n - b lies in (0, 4n); less 2n, in (-2n, 2n).
    FENJIE_LANE vec sub(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = words63::add_if_negative(_mm256_sub_epi64(a.r[k], b.r[k]), m.twice_n.r[k]);
        return a;
    }
    // Products reduced by halves (words63::redc_lazy) in up to eight
    // lanes, whose chains of products they shorten; in more, as lazy63
    // reduces them, whose fewer values held at once beat the product
    // fewer (bench/ladder63, the rows of half lazy).
    static constexpr bool by_halves = L::width <= 8;
    FENJIE_LANE vec mul(vec a, vec b, const modulus63<L>& m) {
        if constexpr (!by_halves) return lazy63<L>::mul(a, b, m);
        for (int k = 0; k < L::width / 4; ++k) {
            __m256i p00, middle;
            const __m256i hi = words63::product(a.r[k], b.r[k], p00, middle);
            a.r[k] = words63::redc_lazy<L>(hi, p00, middle, m, k);
        }
        return a;
    }
    FENJIE_LANE vec sqr(vec a, const modulus63<L>& m) {
        if constexpr (!by_halves) return lazy63<L>::sqr(a, m);
        for (int k = 0; k < L::width / 4; ++k) {
            __m256i p00, middle;
            const __m256i hi = words63::square(a.r[k], p00, middle);
            a.r[k] = words63::redc_lazy<L>(hi, p00, middle, m, k);
        }
        return a;
    }
    FENJIE_LANE vec reduce(vec a, const modulus63<L>& m) { return lazy63<L>::reduce(a, m); }
};

// Forms in [0, n) for any odd n < 2^64, as exact_ops, bit for bit; the
// moduli of 64 bits.  Values may have their top bit set, so that no sign
// tells a borrow: the unsigned comparisons are signed ones of the values
// with their top bits flipped (AVX2 compares only signed words), and a
// product's operands take the middle column with its carries
// (words63::high_word).
template <typename L>
struct exact64 {
    static constexpr int modulus_bits = 64;
    using vec = typename L::vec;
    // As add_mod: with nb = n - b in (0, n], a + b reaches n exactly when
    // a >= nb, and then a + b - n (mod 2^64) is the sum mod n; else a + b
    // < n is.  a < nb as a signed comparison of a + 2^63 against nb + 2^63
    // = n_flipped - b (mod 2^64).
    FENJIE_LANE vec add(vec a, vec b, const modulus63<L>& m) {
        const __m256i top = _mm256_set1_epi64x(std::numeric_limits<long long>::min());
        for (int k = 0; k < L::width / 4; ++k) {
            const __m256i below = _mm256_cmpgt_epi64(_mm256_sub_epi64(m.n_flipped.r[k], b.r[k]),
                                                     _mm256_xor_si256(a.r[k], top));
            a.r[k] = _mm256_sub_epi64(_mm256_add_epi64(a.r[k], b.r[k]),
                                      _mm256_andnot_si256(below, m.n.r[k]));
        }
        return a;
    }
    // As sub_mod: a - b, and n on it where a < b.
    FENJIE_LANE vec sub(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k) {
            const __m256i borrow = words63::unsigned_less(a.r[k], b.r[k]);
            a.r[k] = _mm256_add_epi64(_mm256_sub_epi64(a.r[k], b.r[k]),
                                      _mm256_and_si256(borrow, m.n.r[k]));
        }
        return a;
    }
    // Precondition: a, b < n.  As redc, by halves (words63::redc64),
    // which beat hi - hi(qn) with n on it where hi < hi(qn) in eight and
    // twelve lanes (bench/ladder63, the rows of exact64).
    FENJIE_LANE vec mul(vec a, vec b, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k) {
            const __m256i a1 = words63::high_half(a.r[k]), b1 = words63::high_half(b.r[k]);
            const __m256i p00 = _mm256_mul_epu32(a.r[k], b.r[k]);
            __m256i middle;
            const __m256i hi =
                words63::high_word(p00, _mm256_mul_epu32(a.r[k], b1), _mm256_mul_epu32(a1, b.r[k]),
                                   _mm256_mul_epu32(a1, b1), middle);
            a.r[k] = words63::redc64<L>(hi, p00, middle, m, k);
        }
        return a;
    }
    FENJIE_LANE vec sqr(vec a, const modulus63<L>& m) {
        for (int k = 0; k < L::width / 4; ++k) {
            const __m256i a1 = words63::high_half(a.r[k]);
            const __m256i p00 = _mm256_mul_epu32(a.r[k], a.r[k]);
            const __m256i p01 = _mm256_mul_epu32(a.r[k], a1);
            __m256i middle;
            const __m256i hi = words63::high_word(p00, p01, p01, _mm256_mul_epu32(a1, a1), middle);
            a.r[k] = words63::redc64<L>(hi, p00, middle, m, k);
        }
        return a;
    }
    FENJIE_LANE vec reduce(vec a, const modulus63<L>&) { return a; }
};

#undef FENJIE_LANE

}  // namespace fenjie::avx2

#endif
