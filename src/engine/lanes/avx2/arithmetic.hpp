// Modular arithmetic in the AVX2 lanes: each lane of a 256-bit register a
// double, holding an integer residue modulo an odd n of its own below
// 2^52, and each product taken exactly by a fused multiply-add.  Four
// lanes a register; a lane type of R registers (registers<R>) runs 4R curves
// at once, whose independent instructions the processor overlaps.
//
// A residue is a signed integer v, |v| <= n, held exactly in a double (n
// < 2^52, so every value here is an integer below 2^53 in magnitude, and
// every sum and difference of two of them is exact).  A product ab mod n
// is ab - qn for an integer q near ab / n, which comes out exact:
//   - h = fl(ab), and l = fma(a, b, -h) = ab - h exactly (the error of a
//     rounded product is a double); |l| <= ulp(h) / 2 <= |ab| 2^-53;
//   - u = fl(1 / n), t = fl(h u) = (h / n)(1 + d1)(1 + d2) with |d1|,
//     |d2| <= 2^-53, and q = t rounded to the nearest integer;
//   - h - qn by one fused operation, exact since its value is an integer
//     of magnitude below 2^53 (bounded below), then plus l, exact again:
//     r = ab - qn.
// Hence |ab / n - q| <= |l| / n + |h / n - t| + 1/2, and each arithmetic
// below bounds the first two terms by the size of its operands.  No
// Montgomery form: the forms of the scalar arithmetic (R = 2^64) enter as
// plain residues (from_mont), and a gcd with n sees residues only.
//
// Only code compiled for the processor's AVX2 and FMA may use these: each
// function carries the target attribute FENJIE_AVX2, and the engine calls
// into them only when the code path says the processor has them
// (lanes/avx2.hpp).  The files of the lanes are compiled with
// -ffp-contract=off, so that the compiler fuses no product and sum of its
// own: every rounding here is one the argument counts.
#pragma once

#include "lanes/avx2.hpp"

#if defined(FENJIE_AVX2_LANES)

#include <cstddef>
#include <cstdint>

// The intrinsics, and the target of every function that touches the lanes.
// Emulated (a test build), they are portable functions of the same names
// (tests/emulation/avx2_intrinsics.hpp) and need no target; the fused
// operations come from there in both cases under names of their own
// (fused_*), since SIMDe's fallback for them rounds twice.  As for the IFMA
// lanes, the small steps are forced inline only where they are real
// instructions.
#if defined(FENJIE_AVX2_EMULATED)
#include <avx2_intrinsics.hpp>
#define FENJIE_AVX2
#define FENJIE_AVX2_INLINE
#else
#include <immintrin.h>
#define FENJIE_AVX2 gnu::target("avx,avx2,fma")
#define FENJIE_AVX2_INLINE FENJIE_AVX2, gnu::always_inline
#endif

namespace fenjie::avx2 {

#define FENJIE_LANE [[FENJIE_AVX2_INLINE]] static

#if defined(FENJIE_AVX2_EMULATED)
using fenjie_emulation::fused_multiply_sub;         // a b - c, one rounding
using fenjie_emulation::fused_negate_multiply_add;  // c - a b, one rounding
#else
[[FENJIE_AVX2_INLINE]] inline __m256d fused_multiply_sub(__m256d a, __m256d b, __m256d c) {
    return _mm256_fmsub_pd(a, b, c);
}
[[FENJIE_AVX2_INLINE]] inline __m256d fused_negate_multiply_add(__m256d a, __m256d b, __m256d c) {
    return _mm256_fnmadd_pd(a, b, c);
}
#endif

// R registers of four lanes: lane i is lane i % 4 of register i / 4.
template <int R>
struct registers {
    static_assert(R >= 1 && R <= 4);
    struct vec {
        __m256d r[R];
    };
    using mask = std::uint32_t;  // bit i for lane i
    static constexpr int width = 4 * R;
    static constexpr mask all = (mask{1} << width) - 1;

    FENJIE_LANE vec load(const double* p) {
        vec v;
        for (int k = 0; k < R; ++k) v.r[k] = _mm256_loadu_pd(p + std::ptrdiff_t{4} * k);
        return v;
    }
    FENJIE_LANE void store(double* p, vec v) {
        for (int k = 0; k < R; ++k) _mm256_storeu_pd(p + std::ptrdiff_t{4} * k, v.r[k]);
    }
    // Each lane of a where the bit of `take_b` is clear, of b where set.
    FENJIE_LANE vec select(mask take_b, vec a, vec b) {
        const __m256i bit = _mm256_setr_epi64x(1, 2, 4, 8);
        vec v;
        for (int k = 0; k < R; ++k) {
            const __m256i bits =
                _mm256_set1_epi64x(static_cast<long long>((take_b >> (4 * k)) & 15));
            const __m256i take = _mm256_cmpeq_epi64(_mm256_and_si256(bits, bit), bit);
            v.r[k] = _mm256_blendv_pd(a.r[k], b.r[k], _mm256_castsi256_pd(take));
        }
        return v;
    }
};

// The lanes of each width: of_width<8> is registers<2>.
template <int Width>
using of_width = registers<Width / 4>;

// The moduli of the lanes, and u = fl(1 / n) for each.
template <typename L>
struct modulus {
    typename L::vec n, u;
};

// The parts of a product: r = ab - qn, as above.
[[FENJIE_AVX2_INLINE]] inline __m256d product_rest(__m256d a, __m256d b, __m256d n, __m256d u) {
    const __m256d h = _mm256_mul_pd(a, b);
    const __m256d l = fused_multiply_sub(a, b, h);
    const __m256d q =
        _mm256_round_pd(_mm256_mul_pd(h, u), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm256_add_pd(fused_negate_multiply_add(q, n, h), l);
}

// v - n with the sign of v (v - n for v >= 0, v + n below): a value of
// magnitude at most 2n comes back to at most n, by three instructions and
// no compare.
[[FENJIE_AVX2_INLINE]] inline __m256d toward_zero(__m256d v, __m256d n) {
    const __m256d sign = _mm256_and_pd(v, _mm256_set1_pd(-0.0));
    return _mm256_sub_pd(v, _mm256_or_pd(sign, n));
}

// The lanes' three arithmetics, each with add, sub and mul.
//
// lazy serves n < 2^48 and takes no correction at all: a value is either
// reduced (a product, or a residue loaded, |v| < n) or the sum or
// difference of two reduced values (|v| < 2n), which only a product takes
// (lanes/lane_stages.hpp, fraction_curve, keeps to that).  A product of
// two such: |ab| < 4n^2, so |l| / n < 4n 2^-53 < 1/32 and |h / n - t| <
// 4n (2^-52 + 2^-106)(1 + 2^-53) < 1/4 + 2^-60, since n 2^-50 < 1/4: then
// |ab / n - q| < 0.79, and r = ab - qn is reduced, |r| < 0.79 n.  h - qn
// is below n + |l| in magnitude, far below 2^53, as the exactness needs.
template <typename L>
struct lazy {
    static constexpr int modulus_bits = 48;
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus<L>&) {
        for (int k = 0; k < L::width / 4; ++k) a.r[k] = _mm256_add_pd(a.r[k], b.r[k]);
        return a;
    }
    FENJIE_LANE vec sub(vec a, vec b, const modulus<L>&) {
        for (int k = 0; k < L::width / 4; ++k) a.r[k] = _mm256_sub_pd(a.r[k], b.r[k]);
        return a;
    }
    FENJIE_LANE vec mul(vec a, vec b, const modulus<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = product_rest(a.r[k], b.r[k], m.n.r[k], m.u.r[k]);
        return a;
    }
};

// reduced_products serves n < 2^50, between the two: a product is brought
// back by toward_zero, as in reduced, and a sum or difference is left as
// lazy leaves it, for a product only to take.  A value is then either
// reduced (a product or a residue loaded, |v| <= n) or the sum or
// difference of two reduced values (|v| <= 2n).  A product of two such:
// |ab| <= 4n^2 < 2^102, so |l| <= |h| 2^-53 and |l| / n <= 4n 2^-53 (1 +
// 2^-53), below 1/2 since 4n <= 2^52 - 4, and |h / n - t| <= (h / n)(2^-52
// + 2^-106) <= 4n 2^-52 (1 + 2^-52), below 1 likewise; so |ab / n - q| < 1/2
// + 1 + 1/2 = 2, |r| < 2n before toward_zero and at most n after.  h - qn
// is at most |r| + |l| < 2n + 2^49 < 2^53 in magnitude, as the exactness
// needs.  A step of the ladder takes a third fewer instructions than in
// reduced, whose sums take three each.
template <typename L>
struct reduced_products {
    static constexpr int modulus_bits = 50;
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus<L>& m) { return lazy<L>::add(a, b, m); }
    FENJIE_LANE vec sub(vec a, vec b, const modulus<L>& m) { return lazy<L>::sub(a, b, m); }
    FENJIE_LANE vec mul(vec a, vec b, const modulus<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = toward_zero(product_rest(a.r[k], b.r[k], m.n.r[k], m.u.r[k]), m.n.r[k]);
        return a;
    }
};

// reduced serves n < 2^52: every value has |v| <= n, and each operation
// brings its result back by toward_zero.  A sum or difference is at most
// 2n in magnitude before it.  A product: |ab| <= n^2 < 2^104, so that
// |l| <= ulp(h) / 2 is at most n^2 2^-53 and at most 2^50, and |h / n - t|
// <= (h / n)(2^-52 + 2^-106) with h / n <= n + 2^50 / n.  Below 2^51,
// |l| / n < 1/4 and |h / n - t| < 1/2; from 2^51 their sum is at most
// 2^50 / n + n 2^-52 (plus 2^-50), which is largest at the ends of
// [2^51, 2^52], where it is 1 and 5/4.  Either way |ab / n - q| < 5/4 +
// 1/2 + 2^-50 < 2, so |r| < 2n before toward_zero and at most n after;
// h - qn is at most |r| + 2^50 < 2^53 in magnitude.
template <typename L>
struct reduced {
    static constexpr int modulus_bits = 52;
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = toward_zero(_mm256_add_pd(a.r[k], b.r[k]), m.n.r[k]);
        return a;
    }
    FENJIE_LANE vec sub(vec a, vec b, const modulus<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = toward_zero(_mm256_sub_pd(a.r[k], b.r[k]), m.n.r[k]);
        return a;
    }
    FENJIE_LANE vec mul(vec a, vec b, const modulus<L>& m) {
        for (int k = 0; k < L::width / 4; ++k)
            a.r[k] = toward_zero(product_rest(a.r[k], b.r[k], m.n.r[k], m.u.r[k]), m.n.r[k]);
        return a;
    }
};
static_assert(reduced<registers<1>>::modulus_bits == avx2::modulus_bits,
              "the facade's bound is that of the widest arithmetic");

// The residue in [0, n] of a value v of the lanes, |v| <= n < 2^52
// (n itself stands for 0, which a gcd with n takes as it takes 0).
inline std::uint64_t residue(double v, std::uint64_t n) {
    const auto x = static_cast<std::int64_t>(v);
    return x < 0 ? static_cast<std::uint64_t>(x) + n : static_cast<std::uint64_t>(x);
}

#undef FENJIE_LANE

}  // namespace fenjie::avx2

#endif
