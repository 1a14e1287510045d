// Hart's one-line method (split/hart_one_line.hpp) in the AVX2 lanes
// (avx2::hart): eight of its steps at a time, one number, as the IFMA
// lanes take them (lanes/ifma/hart.cpp).  Its steps are independent of
// each other, so the lanes take them as vectors, and the square root that
// costs a scalar step most is one instruction for four.  AVX2 has neither
// a 64-bit product nor conversions between 64-bit integers and doubles:
// s^2 comes from two 32-bit products, and the conversions from adding a
// power of two to the integer or the double, each exact in the range it is
// used for (below).
#include "lanes/avx2.hpp"
#include "split/hart_one_line.hpp"

#include <cmath>
#include <cstdint>

#include "arithmetic/gcd.hpp"
#include "lanes/avx2/arithmetic.hpp"

#if defined(FENJIE_AVX2_LANES)

namespace fenjie::avx2 {
namespace {

// The bits of the double 2^52, and of 2^52 + 2^51.  A double v in [2^52,
// 2^53) is 2^52 plus an integer below 2^52 held in its mantissa, so that
// the integer is the bits of v less those of 2^52: an integer f below
// 2^52 held in a double converts by f + 2^52, which is exact.  Conversely
// a 64-bit integer j with |j| < 2^51 is the double whose bits are those of
// 2^52 + 2^51 plus j, less 2^52 + 2^51, both exact.
constexpr long long bits_2_52 = 0x4330000000000000;
constexpr long long bits_2_52_51 = 0x4338000000000000;
constexpr double two_52 = 4503599627370496.0;
constexpr double two_52_51 = 6755399441055744.0;

// The four low 64-bit words of v^2 for 0 <= v < 2^63 in each lane, modulo
// 2^64: with v = h 2^32 + l, v^2 = l^2 + 2 h l 2^32 (mod 2^64).
[[FENJIE_AVX2_INLINE]] inline __m256i square_mod_2_64(__m256i v) {
    const __m256i low = _mm256_mul_epu32(v, v);
    const __m256i cross = _mm256_mul_epu32(_mm256_srli_epi64(v, 32), v);
    return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 33));
}

// s for four steps i, i + 1, i + 2, i + 3, given sqrt(i + k) in root_i,
// and m = s^2 - x for x = M n (i + k) mod 2^64, as a double.
//
// s = floor(sqrt(M n) sqrt(i)) + 1, uncorrected, as in the IFMA lanes:
// the product of doubles is within a few units of 2^-52 of sqrt(x), which
// is below 2^39 by the precondition, so s is ceil(sqrt(x)) unless sqrt(x)
// lies within about 2^-12 of an integer.  Then s is one too large (m < 4 s
// + 4, and the step tests another s, as valid, since any s with s^2 - x =
// t^2 gives s^2 = t^2 mod n) or one too small (m < 0, never a square's,
// and the step is missed).  A miss only moves where the method succeeds.
// s < 2^39 converts to an integer exactly (above).
//
// x and s^2 pass 2^64, but m is exact from them modulo 2^64: the true m
// lies in (-2^41, 2^41), so it converts to a double exactly (above).
[[FENJIE_AVX2_INLINE]] inline __m256d step_residue(__m256d root_step, __m256d root_i, __m256i x,
                                                   __m256i& s_out) {
    const __m256d f = _mm256_floor_pd(_mm256_mul_pd(root_step, root_i));
    const __m256d s_biased = _mm256_add_pd(f, _mm256_set1_pd(two_52 + 1));
    const __m256i s =
        _mm256_sub_epi64(_mm256_castpd_si256(s_biased), _mm256_set1_epi64x(bits_2_52));
    const __m256i m = _mm256_sub_epi64(square_mod_2_64(s), x);
    const __m256d m_biased =
        _mm256_castsi256_pd(_mm256_add_epi64(m, _mm256_set1_epi64x(bits_2_52_51)));
    s_out = s;
    return _mm256_sub_pd(m_biased, _mm256_set1_pd(two_52_51));
}

// Whether each of four m (doubles, each an integer of magnitude below
// 2^41) is a square t^2, as a mask of four bits, with t in t_out: the
// double square root is correctly rounded, so floor(sqrt(m)) is exact and
// t^2 = m is a comparison of exact doubles below 2^53.  A negative m gives
// NaN, which equals nothing.  (The roots in single precision, eight to a
// register, with t rounded from them, came out slower where sqrt(i) comes
// from the table and a little faster past it: bench/methods --hart-lanes.)
[[FENJIE_AVX2_INLINE]] inline int squares(__m256d m, __m256d& t_out) {
    const __m256d t = _mm256_floor_pd(_mm256_sqrt_pd(m));
    t_out = t;
    return _mm256_movemask_pd(_mm256_cmp_pd(_mm256_mul_pd(t, t), m, _CMP_EQ_OQ));
}

// A lane of a square: the divisor gcd(s - t, n) where it is proper, or 1.
[[FENJIE_AVX2]] std::uint64_t divisor_of_squares(int square, __m256i s, __m256d t,
                                                 std::uint64_t n) {
    alignas(32) std::uint64_t s_lanes[4];
    alignas(32) double t_lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s_lanes), s);
    _mm256_store_pd(t_lanes, t);
    for (; square != 0; square &= square - 1) {
        const int k = __builtin_ctz(static_cast<unsigned>(square));
        // s - t is far below n (about sqrt(M n i)), so one division first
        // leaves the binary gcd two small numbers; s = t gives n, rejected.
        const std::uint64_t a = s_lanes[k] - static_cast<std::uint64_t>(t_lanes[k]);
        const std::uint64_t d = a == 0 ? n : gcd(a, n % a);
        if (d != 1 && d != n) return d;
    }
    return 1;
}

// Steps first, first + 1, ... in two registers, eight at a time, for at
// least `count` steps (a multiple of eight past it): the first proper
// divisor found, or 1.  sqrt(i) comes from hart_one_line's table while it
// lasts (Tabled), from a square root after.
template <bool Tabled>
[[FENJIE_AVX2]] std::uint64_t hart_steps_in_lanes(std::uint64_t n, int first, int count) {
    const std::uint64_t step = hart_multiplier * n;  // < 2^61
    const __m256d root_step = _mm256_set1_pd(std::sqrt(static_cast<double>(step)));
    const auto at = [&](int k) {  // M n k modulo 2^64, as x is kept
        const std::uint64_t x = step * static_cast<std::uint64_t>(k);
        return static_cast<long long>(x);
    };
    __m256i x0 = _mm256_set_epi64x(at(first + 3), at(first + 2), at(first + 1), at(first));
    __m256i x1 = _mm256_set_epi64x(at(first + 7), at(first + 6), at(first + 5), at(first + 4));
    const __m256i x_advance = _mm256_set1_epi64x(at(8));
    __m256d i0 = _mm256_set_pd(first + 3, first + 2, first + 1, first);
    __m256d i1 = _mm256_add_pd(i0, _mm256_set1_pd(4.0));
    const __m256d i_advance = _mm256_set1_pd(8.0);
    for (int done = 0; done < count; done += 8) {
        __m256d r0, r1;
        if constexpr (Tabled) {
            r0 = _mm256_loadu_pd(hart_detail::roots.root + first + done);
            r1 = _mm256_loadu_pd(hart_detail::roots.root + first + done + 4);
        } else {
            r0 = _mm256_sqrt_pd(i0);
            r1 = _mm256_sqrt_pd(i1);
        }
        __m256i s0, s1;
        __m256d t0, t1;
        const __m256d m0 = step_residue(root_step, r0, x0, s0);
        const __m256d m1 = step_residue(root_step, r1, x1, s1);
        const int square = squares(m0, t0) | squares(m1, t1) << 4;
        if (square != 0) {  // rare: about one step in sqrt(m)
            std::uint64_t d = divisor_of_squares(square & 15, s0, t0, n);
            if (d == 1) d = divisor_of_squares(square >> 4, s1, t1, n);
            if (d != 1) return d;
        }
        x0 = _mm256_add_epi64(x0, x_advance);
        x1 = _mm256_add_epi64(x1, x_advance);
        if constexpr (!Tabled) {
            i0 = _mm256_add_pd(i0, i_advance);
            i1 = _mm256_add_pd(i1, i_advance);
        }
    }
    return 1;
}

}  // namespace

std::uint64_t hart(std::uint64_t n, int steps) {
    FENJIE_EXPECTS(in_use() && n % 2 == 1 && n > 1 && n < limit);
    FENJIE_EXPECTS(steps > 0 && steps <= hart_most_steps);
    std::uint64_t d = fermat_step(n);
    if (d != 1) return d;
    // The table holds sqrt(i) for i <= hart_steps, a multiple of 8, so that
    // a count rounded up to a multiple of 8 stays within it.
    static_assert(hart_steps % 8 == 0);
    const int tabled = steps < hart_steps ? steps : hart_steps;
    d = hart_steps_in_lanes<true>(n, 1, tabled);
    if (d != 1 || steps <= hart_steps) return d;
    return hart_steps_in_lanes<false>(n, hart_steps + 1, steps - hart_steps);
}

}  // namespace fenjie::avx2

#endif
