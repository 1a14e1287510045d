// Hart's one-line method (split/hart_one_line.hpp) in the lanes
// (ifma::hart): eight of its steps at once, one number.  Its steps are
// independent of each other, so the lanes take them as a vector, and the
// square root that costs a scalar step most is one instruction for eight.
#include "lanes/ifma.hpp"
#include "split/hart_one_line.hpp"

#include <cmath>

#include "arithmetic/gcd.hpp"
#include "lanes/ifma/arithmetic52.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {
namespace {

// The square root and the floor of eight doubles.  The masked forms with
// every lane in the mask are the plain instructions; g++ 12's plain
// intrinsics read an uninitialised operand (lanes/ifma/arithmetic52.hpp).
[[FENJIE_IFMA_INLINE]] inline __m512d lane_sqrt(__m512d v) {
    return _mm512_mask_sqrt_pd(v, 0xff, v);
}
[[FENJIE_IFMA_INLINE]] inline __m512d lane_floor(__m512d v) {
    return _mm512_mask_roundscale_pd(v, 0xff, v, _MM_FROUND_TO_NEG_INF);
}

// Steps i, i + 1, ..., i + 7 in the lanes, for i = first, first + 8, ...
// below first + count: with x = M n i, s = floor(sqrt(M n) sqrt(i)) + 1 and
// m = s^2 - x, a lane whose m is a square t^2 has s^2 = t^2 (mod n), since
// n divides x, and then gcd(s - t, n) is tested as in hart_one_line.
// sqrt(i) comes from hart_one_line's table while it lasts (Tabled), and
// from a square root after.
//
// That congruence holds for any s with s^2 - x = t^2, so s need not be
// ceil(sqrt(x)) exactly, and here it is not corrected.  The product of
// doubles is within a few units of 2^-52 of sqrt(x), which is below 2^39
// by the precondition, so s is ceil(sqrt(x)) unless sqrt(x) lies within
// about 2^-12 of an integer.  Then s is one too large (m < 4 s + 4, and the
// step tests another s, as valid), or one too small (m < 0: its root is
// NaN, never equal, and the step is missed).  A miss only moves where the
// method succeeds.
//
// x and s^2 may pass 2^64, but m is exact from them modulo 2^64: the true
// m lies in (-2^41, 2^41), so a non-negative one is its own residue and a
// negative one reads as a negative 64-bit integer.  m < 2^41 converts to
// a double exactly, and the double square root is correctly rounded, so
// floor(sqrt(m)) is exact and t^2 = m is a comparison of exact doubles
// below 2^53.
template <bool Tabled>
[[FENJIE_IFMA]] std::uint64_t hart_steps_in_lanes(std::uint64_t n, int first, int count) {
    const std::uint64_t step = hart_multiplier * n;  // < 2^61
    const __m512d root_step = _mm512_set1_pd(std::sqrt(static_cast<double>(step)));
    const __m512i one = _mm512_set1_epi64(1);
    const std::uint64_t advance = 8 * step;  // modulo 2^64, as x is kept
    const __m512i x_advance = _mm512_set1_epi64(static_cast<long long>(advance));
    const __m512d i_advance = _mm512_set1_pd(8.0);
    const __m512i lane = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i i_first = _mm512_add_epi64(_mm512_set1_epi64(first), lane);
    __m512d i = _mm512_cvtepi64_pd(i_first);
    __m512i x = _mm512_mullo_epi64(i_first, _mm512_set1_epi64(static_cast<long long>(step)));
    for (int done = 0; done < count; done += 8) {
        __m512d root_i;
        if constexpr (Tabled)
            root_i = _mm512_loadu_pd(hart_detail::roots.root + first + done);
        else
            root_i = lane_sqrt(i);
        const __m512i s =
            _mm512_add_epi64(_mm512_cvttpd_epi64(_mm512_mul_pd(root_step, root_i)), one);
        const __m512d m = _mm512_cvtepi64_pd(_mm512_sub_epi64(_mm512_mullo_epi64(s, s), x));
        const __m512d t = lane_floor(lane_sqrt(m));
        __mmask8 square = _mm512_cmp_pd_mask(_mm512_mul_pd(t, t), m, _CMP_EQ_OQ);
        if (square != 0) {  // rare: about one step in sqrt(m)
            alignas(64) std::uint64_t s_lanes[8];
            alignas(64) double t_lanes[8];
            _mm512_store_si512(s_lanes, s);
            _mm512_store_pd(t_lanes, t);
            for (; square != 0; square = static_cast<__mmask8>(square & (square - 1))) {
                const int k = __builtin_ctz(square);
                const std::uint64_t d = gcd(s_lanes[k] - static_cast<std::uint64_t>(t_lanes[k]), n);
                if (d != 1 && d != n) return d;
            }
        }
        i = _mm512_add_pd(i, i_advance);
        x = _mm512_add_epi64(x, x_advance);
    }
    return 1;
}

}  // namespace

std::uint64_t ifma::hart(std::uint64_t n, int steps) {
    FENJIE_EXPECTS(in_use() && n % 2 == 1 && n > 1 && n < lanes::limit);
    FENJIE_EXPECTS(steps > 0 && steps <= hart_most_steps);
    std::uint64_t d = fermat_step(n);
    if (d != 1) return d;
    // The table holds sqrt(i) for i <= hart_steps, a multiple of 8.
    static_assert(hart_steps % 8 == 0);
    const int tabled = steps < hart_steps ? steps : hart_steps;
    d = hart_steps_in_lanes<true>(n, 1, tabled);
    if (d != 1 || steps <= hart_steps) return d;
    return hart_steps_in_lanes<false>(n, hart_steps + 1, steps - hart_steps);
}

}  // namespace fenjie

#endif
