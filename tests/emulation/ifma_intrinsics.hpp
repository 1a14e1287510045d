// The intrinsics of the AVX-512 IFMA lanes (src/engine/lanes/ifma/) on any
// processor: the lanes compiled with FENJIE_IFMA_EMULATED read this header
// in place of <immintrin.h>, so that the tests run them, slowly, where the
// processor lacks AVX-512 (CMake target fenjie_ifma_emulation).
//
// SIMDe (Debian's libsimde-dev) implements most of AVX-512 portably, and
// under SIMDE_ENABLE_NATIVE_ALIASES spells it with Intel's own names
// (_mm512_add_epi64, __m512i, ...).  What its version 0.7.4 lacks and the
// lanes use is written here, once, each lane by lane from the instruction's
// definition; nothing here is meant to be fast.  Where the compiler targets
// the real instruction set (its feature macro is defined), the real
// intrinsic stands and the alias below is not made.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <bit>
#include <cstddef>
#include <cstdint>

// SIMDe names the vector types as Intel does, but not the 8-bit mask.  The
// typedef repeats <immintrin.h>'s where that header came in too: both are
// unsigned char, and a typedef may be declared again as the same type.
#if !defined(SIMDE_X86_AVX512F_NATIVE)
typedef simde__mmask8 __mmask8;
#endif

namespace fenjie_emulation {

inline constexpr std::uint64_t low52 = (std::uint64_t{1} << 52) - 1;

// The low 52 bits of the 104-bit product of the low 52 bits of b and c:
// the product modulo 2^64 agrees with it in its low 64 bits.
inline std::uint64_t product52_low(std::uint64_t b, std::uint64_t c) {
    return ((b & low52) * (c & low52)) & low52;
}

// The high 52 bits (bits 52 to 103) of the 104-bit product of the low 52
// bits of b and c.  With b = b1 2^26 + b0 and c = c1 2^26 + c0 (each limb
// below 2^26), bc = b1 c1 2^52 + m 2^26 + b0 c0 with m = b1 c0 + b0 c1 <
// 2^53.  Then t = m + floor(b0 c0 / 2^26) < 2^54 and bc = b1 c1 2^52 +
// t 2^26 + r with r < 2^26, so floor(bc / 2^52) = b1 c1 + floor(t / 2^26):
// the rest, (t mod 2^26) 2^26 + r, is below 2^52.
inline std::uint64_t product52_high(std::uint64_t b, std::uint64_t c) {
    constexpr std::uint64_t low26 = (std::uint64_t{1} << 26) - 1;
    const std::uint64_t b0 = b & low26, b1 = (b >> 26) & low26;
    const std::uint64_t c0 = c & low26, c1 = (c >> 26) & low26;
    const std::uint64_t t = b1 * c0 + b0 * c1 + ((b0 * c0) >> 26);
    return b1 * c1 + (t >> 26);
}

// cvttpd2qq: a double truncated toward zero to a signed 64-bit integer;
// NaN and values outside [-2^63, 2^63) give the "integer indefinite",
// -2^63, as the instruction does.
inline std::int64_t truncated(double v) {
    constexpr double bound = 9223372036854775808.0;  // 2^63
    if (!(v >= -bound && v < bound)) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

}  // namespace fenjie_emulation

// --- AVX-512 IFMA: vpmadd52luq, vpmadd52huq ----------------------------------
// Each 64-bit lane: the low 52 bits of b and of c multiplied as unsigned
// integers into a 104-bit product, and its low 52 bits (madd52lo) or its
// high 52 bits (madd52hi) added to a's lane, modulo 2^64.  The bits of b
// and c above the low 52 are ignored.

SIMDE_FUNCTION_ATTRIBUTES simde__m512i simde_mm512_madd52lo_epu64(simde__m512i a, simde__m512i b,
                                                                  simde__m512i c) {
    simde__m512i_private r = simde__m512i_to_private(a);
    const simde__m512i_private b_ = simde__m512i_to_private(b), c_ = simde__m512i_to_private(c);
    for (std::size_t i = 0; i < 8; ++i)
        r.u64[i] += fenjie_emulation::product52_low(b_.u64[i], c_.u64[i]);
    return simde__m512i_from_private(r);
}
SIMDE_FUNCTION_ATTRIBUTES simde__m512i simde_mm512_madd52hi_epu64(simde__m512i a, simde__m512i b,
                                                                  simde__m512i c) {
    simde__m512i_private r = simde__m512i_to_private(a);
    const simde__m512i_private b_ = simde__m512i_to_private(b), c_ = simde__m512i_to_private(c);
    for (std::size_t i = 0; i < 8; ++i)
        r.u64[i] += fenjie_emulation::product52_high(b_.u64[i], c_.u64[i]);
    return simde__m512i_from_private(r);
}
// The same on the four lanes of 256 bits (AVX-512 IFMA with VL).
SIMDE_FUNCTION_ATTRIBUTES simde__m256i simde_mm256_madd52lo_epu64(simde__m256i a, simde__m256i b,
                                                                  simde__m256i c) {
    simde__m256i_private r = simde__m256i_to_private(a);
    const simde__m256i_private b_ = simde__m256i_to_private(b), c_ = simde__m256i_to_private(c);
    for (std::size_t i = 0; i < 4; ++i)
        r.u64[i] += fenjie_emulation::product52_low(b_.u64[i], c_.u64[i]);
    return simde__m256i_from_private(r);
}
SIMDE_FUNCTION_ATTRIBUTES simde__m256i simde_mm256_madd52hi_epu64(simde__m256i a, simde__m256i b,
                                                                  simde__m256i c) {
    simde__m256i_private r = simde__m256i_to_private(a);
    const simde__m256i_private b_ = simde__m256i_to_private(b), c_ = simde__m256i_to_private(c);
    for (std::size_t i = 0; i < 4; ++i)
        r.u64[i] += fenjie_emulation::product52_high(b_.u64[i], c_.u64[i]);
    return simde__m256i_from_private(r);
}
#if !defined(__AVX512IFMA__)
#define _mm512_madd52lo_epu64(a, b, c) simde_mm512_madd52lo_epu64(a, b, c)
#define _mm512_madd52hi_epu64(a, b, c) simde_mm512_madd52hi_epu64(a, b, c)
#endif
#if !(defined(__AVX512IFMA__) && defined(__AVX512VL__))
#define _mm256_madd52lo_epu64(a, b, c) simde_mm256_madd52lo_epu64(a, b, c)
#define _mm256_madd52hi_epu64(a, b, c) simde_mm256_madd52hi_epu64(a, b, c)
#endif

// --- AVX-512 F: shifts with a zero mask --------------------------------------
// Each lane where k's bit is set: a shifted right (srli, srlv: logically)
// or left (slli) by the count, 0 for a count above 63; each lane where
// it is clear: 0.  The count is imm8 for every lane, or count's lane.

SIMDE_FUNCTION_ATTRIBUTES simde__m512i simde_mm512_maskz_srli_epi64(simde__mmask8 k, simde__m512i a,
                                                                    unsigned int imm8) {
    return simde_mm512_maskz_mov_epi64(k, simde_mm512_srli_epi64(a, imm8));
}
SIMDE_FUNCTION_ATTRIBUTES simde__m512i simde_mm512_maskz_slli_epi64(simde__mmask8 k, simde__m512i a,
                                                                    unsigned int imm8) {
    return simde_mm512_maskz_mov_epi64(k, simde_mm512_slli_epi64(a, imm8));
}
SIMDE_FUNCTION_ATTRIBUTES simde__m512i simde_mm512_maskz_srlv_epi64(simde__mmask8 k, simde__m512i a,
                                                                    simde__m512i count) {
    return simde_mm512_maskz_mov_epi64(k, simde_mm512_srlv_epi64(a, count));
}
#if !defined(__AVX512F__)
#define _mm512_maskz_srli_epi64(k, a, imm8) simde_mm512_maskz_srli_epi64(k, a, imm8)
#define _mm512_maskz_slli_epi64(k, a, imm8) simde_mm512_maskz_slli_epi64(k, a, imm8)
#define _mm512_maskz_srlv_epi64(k, a, count) simde_mm512_maskz_srlv_epi64(k, a, count)
#endif

// --- AVX-512 CD: vplzcntq ----------------------------------------------------
// Each lane: the count of a's leading zero bits, 64 for 0; with a zero
// mask, 0 in each lane where k's bit is clear.

SIMDE_FUNCTION_ATTRIBUTES simde__m512i simde_mm512_maskz_lzcnt_epi64(simde__mmask8 k,
                                                                     simde__m512i a) {
    simde__m512i_private r = simde__m512i_to_private(a);
    for (std::size_t i = 0; i < 8; ++i)
        r.u64[i] = ((k >> i) & 1) != 0 ? static_cast<std::uint64_t>(std::countl_zero(r.u64[i])) : 0;
    return simde__m512i_from_private(r);
}
SIMDE_FUNCTION_ATTRIBUTES simde__m256i simde_mm256_lzcnt_epi64(simde__m256i a) {
    simde__m256i_private r = simde__m256i_to_private(a);
    for (std::size_t i = 0; i < 4; ++i)
        r.u64[i] = static_cast<std::uint64_t>(std::countl_zero(r.u64[i]));
    return simde__m256i_from_private(r);
}
#if !defined(__AVX512CD__)
#define _mm512_maskz_lzcnt_epi64(k, a) simde_mm512_maskz_lzcnt_epi64(k, a)
#endif
#if !(defined(__AVX512CD__) && defined(__AVX512VL__))
#define _mm256_lzcnt_epi64(a) simde_mm256_lzcnt_epi64(a)
#endif

// --- AVX-512 VL: 64-bit lanes of 256 bits ------------------------------------
// min, max: each lane the smaller, the larger, of a's and b's as unsigned
// integers.  test: bit i of the mask set where lane i of a & b is not 0.
// cmpeq: bit i set where lane i of a equals lane i of b.  The mask's bits
// above the fourth are 0.

SIMDE_FUNCTION_ATTRIBUTES simde__m256i simde_mm256_min_epu64(simde__m256i a, simde__m256i b) {
    simde__m256i_private r = simde__m256i_to_private(a);
    const simde__m256i_private b_ = simde__m256i_to_private(b);
    for (std::size_t i = 0; i < 4; ++i) r.u64[i] = b_.u64[i] < r.u64[i] ? b_.u64[i] : r.u64[i];
    return simde__m256i_from_private(r);
}
SIMDE_FUNCTION_ATTRIBUTES simde__m256i simde_mm256_max_epu64(simde__m256i a, simde__m256i b) {
    simde__m256i_private r = simde__m256i_to_private(a);
    const simde__m256i_private b_ = simde__m256i_to_private(b);
    for (std::size_t i = 0; i < 4; ++i) r.u64[i] = b_.u64[i] > r.u64[i] ? b_.u64[i] : r.u64[i];
    return simde__m256i_from_private(r);
}
SIMDE_FUNCTION_ATTRIBUTES simde__mmask8 simde_mm256_test_epi64_mask(simde__m256i a,
                                                                    simde__m256i b) {
    const simde__m256i_private a_ = simde__m256i_to_private(a), b_ = simde__m256i_to_private(b);
    unsigned mask = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if ((a_.u64[i] & b_.u64[i]) != 0) mask |= 1u << i;
    return static_cast<simde__mmask8>(mask);
}
SIMDE_FUNCTION_ATTRIBUTES simde__mmask8 simde_mm256_cmpeq_epi64_mask(simde__m256i a,
                                                                     simde__m256i b) {
    const simde__m256i_private a_ = simde__m256i_to_private(a), b_ = simde__m256i_to_private(b);
    unsigned mask = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (a_.u64[i] == b_.u64[i]) mask |= 1u << i;
    return static_cast<simde__mmask8>(mask);
}
#if !defined(__AVX512VL__)
#define _mm256_min_epu64(a, b) simde_mm256_min_epu64(a, b)
#define _mm256_max_epu64(a, b) simde_mm256_max_epu64(a, b)
#define _mm256_test_epi64_mask(a, b) simde_mm256_test_epi64_mask(a, b)
#define _mm256_cmpeq_epi64_mask(a, b) simde_mm256_cmpeq_epi64_mask(a, b)
#endif

// --- AVX-512 DQ: conversions between 64-bit integers and doubles ------------
// cvtepi64_pd: each lane's signed integer to the nearest double (ties to
// even, the default rounding).  cvttpd_epi64: each double truncated toward
// zero to a signed integer, -2^63 where it does not fit.

SIMDE_FUNCTION_ATTRIBUTES simde__m512d simde_mm512_cvtepi64_pd(simde__m512i a) {
    const simde__m512i_private a_ = simde__m512i_to_private(a);
    simde__m512d_private r;
    for (std::size_t i = 0; i < 8; ++i) r.f64[i] = static_cast<double>(a_.i64[i]);
    return simde__m512d_from_private(r);
}
SIMDE_FUNCTION_ATTRIBUTES simde__m512i simde_mm512_cvttpd_epi64(simde__m512d a) {
    const simde__m512d_private a_ = simde__m512d_to_private(a);
    simde__m512i_private r;
    for (std::size_t i = 0; i < 8; ++i) r.i64[i] = fenjie_emulation::truncated(a_.f64[i]);
    return simde__m512i_from_private(r);
}
#if !defined(__AVX512DQ__)
#define _mm512_cvtepi64_pd(a) simde_mm512_cvtepi64_pd(a)
#define _mm512_cvttpd_epi64(a) simde_mm512_cvttpd_epi64(a)
#endif
