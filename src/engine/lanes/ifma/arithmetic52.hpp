// Montgomery arithmetic in the 64-bit lanes of an AVX-512 register, each
// lane modulo its own odd n < 2^52, by the 52-bit multiply-adds of AVX-512
// IFMA (vpmadd52luq, vpmadd52huq): several products for the price of a few
// scalar ones.  Eight lanes in a 512-bit register (x8) or four in a
// 256-bit one (x4, AVX-512 VL): on processors that split a 512-bit
// operation in two, four lanes cost half of eight, which pays where eight
// curves at once would be more than a number needs.
//
// Here R = 2^52: a residue x mod n is held as x 2^52 mod n, in [0, n).  The
// same trick as redc (arithmetic/montgomery.hpp) reduces a product, with
// 52-bit words: the low and the high 52 bits of a 104-bit product are one
// instruction each.  gcd(x 2^52 mod n, n) = gcd(x, n), so the factor
// finders take gcds of these forms too; and a form converts from the scalar
// arithmetic's (R = 2^64) by halving 12 times (halve_mod).
//
// Only code compiled for the processor's AVX-512 may use these: each
// function carries the target attribute FENJIE_IFMA, and the engine calls
// into them only when code_path says the processor has what they use
// (code_path.hpp).  The program itself stays built for plain x86-64.
//
// Where a masked form of an intrinsic is used with every lane in the mask,
// it is the plain instruction: some plain intrinsics of g++ 12 fill their
// unused operand from a variable read uninitialised, which
// -Wuninitialized reports.
#pragma once

#include "lanes/ifma.hpp"

#if defined(FENJIE_IFMA_LANES)

#include <cstdint>

// The intrinsics, and the target of every function that touches the lanes.
// Emulated (a test build), the intrinsics are portable functions of the
// same names (tests/emulation/ifma_intrinsics.hpp) and need no target.
//
// FENJIE_IFMA_INLINE marks the lanes' small steps, which must melt into
// the loops that call them (each a few instructions, whose calls would
// cost more than they do).  Emulated, each is a loop over the lanes, and
// forcing them all inline makes a curve's file take minutes to compile;
// there the compiler chooses.
#if defined(FENJIE_IFMA_EMULATED)
#include <ifma_intrinsics.hpp>
#define FENJIE_IFMA
#define FENJIE_IFMA_INLINE
#else
#include <immintrin.h>
#define FENJIE_IFMA gnu::target("avx512f,avx512vl,avx512dq,avx512cd,avx512ifma")
#define FENJIE_IFMA_INLINE FENJIE_IFMA, gnu::always_inline
#endif

namespace fenjie::lanes {

#define FENJIE_LANE [[FENJIE_IFMA_INLINE]] static

// Eight lanes: the instructions the arithmetic is made of.
struct x8 {
    using vec = __m512i;
    using mask = __mmask8;  // bit i for lane i
    static constexpr int width = 8;
    static constexpr mask all = 0xff;
    FENJIE_LANE vec zero() { return _mm512_setzero_si512(); }
    FENJIE_LANE vec set1(std::uint64_t x) { return _mm512_set1_epi64(static_cast<long long>(x)); }
    FENJIE_LANE vec load(const std::uint64_t* p) { return _mm512_loadu_si512(p); }
    FENJIE_LANE void store(std::uint64_t* p, vec v) { _mm512_storeu_si512(p, v); }
    FENJIE_LANE vec add(vec a, vec b) { return _mm512_add_epi64(a, b); }
    FENJIE_LANE vec sub(vec a, vec b) { return _mm512_sub_epi64(a, b); }
    FENJIE_LANE vec min(vec a, vec b) { return _mm512_mask_min_epu64(a, all, a, b); }
    FENJIE_LANE vec max(vec a, vec b) { return _mm512_mask_max_epu64(a, all, a, b); }
    FENJIE_LANE vec and_(vec a, vec b) { return _mm512_and_si512(a, b); }
    FENJIE_LANE vec lo52(vec c, vec a, vec b) { return _mm512_madd52lo_epu64(c, a, b); }
    FENJIE_LANE vec hi52(vec c, vec a, vec b) { return _mm512_madd52hi_epu64(c, a, b); }
    FENJIE_LANE vec lzcnt(vec a) { return _mm512_maskz_lzcnt_epi64(all, a); }
    FENJIE_LANE vec shift_right(vec a, vec count) { return _mm512_maskz_srlv_epi64(all, a, count); }
    template <unsigned K>
    FENJIE_LANE vec shift_right_by(vec a) {
        return _mm512_maskz_srli_epi64(all, a, K);
    }
    template <unsigned K>
    FENJIE_LANE vec shift_left_by(vec a) {
        return _mm512_maskz_slli_epi64(all, a, K);
    }
    // Each lane of a where the bit of `take_b` is clear, of b where set.
    FENJIE_LANE vec select(__mmask8 take_b, vec a, vec b) {
        return _mm512_mask_blend_epi64(take_b, a, b);
    }
    FENJIE_LANE vec keep(__mmask8 lanes, vec v) { return _mm512_maskz_mov_epi64(lanes, v); }
    FENJIE_LANE __mmask8 nonzero(vec a) { return _mm512_test_epi64_mask(a, a); }
    FENJIE_LANE __mmask8 equal(vec a, vec b) { return _mm512_cmpeq_epi64_mask(a, b); }
};

// Four lanes, the same instructions on 256 bits.
struct x4 {
    using vec = __m256i;
    using mask = __mmask8;
    static constexpr int width = 4;
    static constexpr mask all = 0x0f;
    FENJIE_LANE vec zero() { return _mm256_setzero_si256(); }
    FENJIE_LANE vec set1(std::uint64_t x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
    FENJIE_LANE vec load(const std::uint64_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    FENJIE_LANE void store(std::uint64_t* p, vec v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    FENJIE_LANE vec add(vec a, vec b) { return _mm256_add_epi64(a, b); }
    FENJIE_LANE vec sub(vec a, vec b) { return _mm256_sub_epi64(a, b); }
    FENJIE_LANE vec min(vec a, vec b) { return _mm256_min_epu64(a, b); }
    FENJIE_LANE vec max(vec a, vec b) { return _mm256_max_epu64(a, b); }
    FENJIE_LANE vec and_(vec a, vec b) { return _mm256_and_si256(a, b); }
    FENJIE_LANE vec lo52(vec c, vec a, vec b) { return _mm256_madd52lo_epu64(c, a, b); }
    FENJIE_LANE vec hi52(vec c, vec a, vec b) { return _mm256_madd52hi_epu64(c, a, b); }
    FENJIE_LANE vec lzcnt(vec a) { return _mm256_lzcnt_epi64(a); }
    FENJIE_LANE vec shift_right(vec a, vec count) { return _mm256_srlv_epi64(a, count); }
    template <unsigned K>
    FENJIE_LANE vec shift_right_by(vec a) {
        return _mm256_srli_epi64(a, K);
    }
    template <unsigned K>
    FENJIE_LANE vec shift_left_by(vec a) {
        return _mm256_slli_epi64(a, K);
    }
    FENJIE_LANE vec select(__mmask8 take_b, vec a, vec b) {
        return _mm256_mask_blend_epi64(take_b, a, b);
    }
    FENJIE_LANE vec keep(__mmask8 lanes, vec v) { return _mm256_maskz_mov_epi64(lanes, v); }
    FENJIE_LANE __mmask8 nonzero(vec a) { return _mm256_test_epi64_mask(a, a); }
    FENJIE_LANE __mmask8 equal(vec a, vec b) { return _mm256_cmpeq_epi64_mask(a, b); }
};

// Sixteen lanes, as two registers of eight side by side: every operation
// is two independent instructions, which the processor overlaps, so that
// the chains of dependent products of one curve no longer leave the
// multipliers idle while they wait (bench/lanes times both).
struct x16 {
    struct vec {
        __m512i low, high;  // lanes 0-7, 8-15
    };
    using mask = std::uint32_t;  // bit i for lane i
    static constexpr int width = 16;
    static constexpr mask all = 0xffff;
    FENJIE_LANE vec zero() { return {x8::zero(), x8::zero()}; }
    FENJIE_LANE vec set1(std::uint64_t x) { return {x8::set1(x), x8::set1(x)}; }
    FENJIE_LANE vec load(const std::uint64_t* p) { return {x8::load(p), x8::load(p + 8)}; }
    FENJIE_LANE void store(std::uint64_t* p, vec v) {
        x8::store(p, v.low);
        x8::store(p + 8, v.high);
    }
    FENJIE_LANE vec add(vec a, vec b) { return {x8::add(a.low, b.low), x8::add(a.high, b.high)}; }
    FENJIE_LANE vec sub(vec a, vec b) { return {x8::sub(a.low, b.low), x8::sub(a.high, b.high)}; }
    FENJIE_LANE vec min(vec a, vec b) { return {x8::min(a.low, b.low), x8::min(a.high, b.high)}; }
    FENJIE_LANE vec max(vec a, vec b) { return {x8::max(a.low, b.low), x8::max(a.high, b.high)}; }
    FENJIE_LANE vec and_(vec a, vec b) {
        return {x8::and_(a.low, b.low), x8::and_(a.high, b.high)};
    }
    FENJIE_LANE vec lo52(vec c, vec a, vec b) {
        return {x8::lo52(c.low, a.low, b.low), x8::lo52(c.high, a.high, b.high)};
    }
    FENJIE_LANE vec hi52(vec c, vec a, vec b) {
        return {x8::hi52(c.low, a.low, b.low), x8::hi52(c.high, a.high, b.high)};
    }
    FENJIE_LANE vec lzcnt(vec a) { return {x8::lzcnt(a.low), x8::lzcnt(a.high)}; }
    FENJIE_LANE vec shift_right(vec a, vec count) {
        return {x8::shift_right(a.low, count.low), x8::shift_right(a.high, count.high)};
    }
    template <unsigned K>
    FENJIE_LANE vec shift_right_by(vec a) {
        return {x8::shift_right_by<K>(a.low), x8::shift_right_by<K>(a.high)};
    }
    template <unsigned K>
    FENJIE_LANE vec shift_left_by(vec a) {
        return {x8::shift_left_by<K>(a.low), x8::shift_left_by<K>(a.high)};
    }
    FENJIE_LANE vec select(mask take_b, vec a, vec b) {
        return {x8::select(low_half(take_b), a.low, b.low),
                x8::select(high_half(take_b), a.high, b.high)};
    }
    FENJIE_LANE vec keep(mask lanes, vec v) {
        return {x8::keep(low_half(lanes), v.low), x8::keep(high_half(lanes), v.high)};
    }
    FENJIE_LANE mask nonzero(vec a) { return join(x8::nonzero(a.low), x8::nonzero(a.high)); }
    FENJIE_LANE mask equal(vec a, vec b) {
        return join(x8::equal(a.low, b.low), x8::equal(a.high, b.high));
    }

private:
    FENJIE_LANE __mmask8 low_half(mask m) { return static_cast<__mmask8>(m & 0xff); }
    FENJIE_LANE __mmask8 high_half(mask m) { return static_cast<__mmask8>(m >> 8); }
    FENJIE_LANE mask join(__mmask8 low, __mmask8 high) {
        return static_cast<mask>(low) | (static_cast<mask>(high) << 8);
    }
};

// The lanes of each width: of_width<8> is x8.
template <int Width>
struct width_of_lanes;
template <>
struct width_of_lanes<4> {
    using type = x4;
};
template <>
struct width_of_lanes<8> {
    using type = x8;
};
template <>
struct width_of_lanes<16> {
    using type = x16;
};
template <int Width>
using of_width = typename width_of_lanes<Width>::type;

// The moduli of the lanes, 2n, and n^-1 mod 2^52 for each.
template <typename L>
struct modulus {
    typename L::vec n;
    typename L::vec twice;
    typename L::vec ninv;
};

// The moduli n[0..L::width), each odd and below 2^52, with ninv[i] =
// n[i]^-1 mod 2^52.
template <typename L>
[[FENJIE_IFMA_INLINE]] inline modulus<L> load_modulus(const std::uint64_t* n,
                                                      const std::uint64_t* ninv) {
    const typename L::vec nv = L::load(n);
    return {nv, L::add(nv, nv), L::load(ninv)};
}

// The lanes' two arithmetics, with the same three operations, as exact_ops
// and half_lazy_ops in arithmetic/montgomery.hpp.
//
// exact keeps forms in [0, n) and serves n < 2^52.  A sum a + b >= n less n
// is the smaller value, and a sum below n less n wraps past zero to a
// larger one: so the unsigned minimum of the two is the answer, with no
// compare; the same for a difference.  For the product, t = ab = hi 2^52 +
// lo is below n 2^52, so hi < n.  With q = lo n^-1 mod 2^52, qn agrees with
// t in its low 52 bits exactly, so t - qn = (hi - hi52(qn)) 2^52 with no
// carry, and (t - qn) / 2^52 = t / 2^52 mod n.  Both high parts are below
// n, so hi - hi52(qn) + n lies in (0, 2n), and the minimum with itself less
// n brings it into [0, n).  Every operand of a multiply-add is below 2^52,
// as the instructions require.
template <typename L>
struct exact {
    static constexpr int modulus_bits = 52;  // any n the lanes take
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus<L>& m) {
        const vec s = L::add(a, b);
        return L::min(s, L::sub(s, m.n));
    }
    FENJIE_LANE vec sub(vec a, vec b, const modulus<L>& m) {
        const vec d = L::sub(a, b);
        return L::min(d, L::add(d, m.n));
    }
    FENJIE_LANE vec mul(vec a, vec b, const modulus<L>& m) {
        const vec r = half_product(a, b, m);
        return L::min(r, L::sub(r, m.n));
    }
    // Precondition: ab < n 2^52, a, b < 2^52.  hi - hi52(qn) + n, in (0, 2n).
    FENJIE_LANE vec half_product(vec a, vec b, const modulus<L>& m) {
        const vec lo = L::lo52(L::zero(), a, b);
        const vec hi = L::hi52(L::zero(), a, b);
        const vec q = L::lo52(L::zero(), lo, m.ninv);
        const vec qn_hi = L::hi52(L::zero(), q, m.n);
        return L::add(L::sub(hi, qn_hi), m.n);
    }
};

// half_lazy keeps any value below 2n congruent to the form, and serves
// n < 2^50: then the product of two such values is below 4n^2 < n 2^52, so
// the argument of exact's product holds without its last correction, and
// hi - hi52(qn) + n, in (0, 2n), is a value of the arithmetic as it
// stands; each sum and difference comes back below 2n by the same minimum,
// with 2n.  Every gcd with n sees only residues, so both arithmetics give
// the same answers.
template <typename L>
struct half_lazy {
    // n < 2^50, as above: the bound the choice of arithmetic reads
    // (run_lanes, lanes/ifma/ecm52_definitions.hpp).
    static constexpr int modulus_bits = 50;
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus<L>& m) {
        const vec s = L::add(a, b);  // below 4n
        return L::min(s, L::sub(s, m.twice));
    }
    FENJIE_LANE vec sub(vec a, vec b, const modulus<L>& m) {
        const vec d = L::sub(L::add(a, m.twice), b);  // in (0, 4n)
        return L::min(d, L::sub(d, m.twice));
    }
    FENJIE_LANE vec mul(vec a, vec b, const modulus<L>& m) {
        return exact<L>::half_product(a, b, m);
    }
};

// The first modulus the half-lazy lanes do not serve.
inline constexpr std::uint64_t half_lazy_limit = std::uint64_t{1} << half_lazy<x8>::modulus_bits;

// Precondition: each lane of a odd.  gcd(a, b) in each lane: the binary gcd
// of arithmetic/gcd.hpp, all lanes in step until the last is done (a lane
// whose b is 0 is done, and keeps its a).  Each step makes b odd, then
// replaces the pair by the smaller and the difference, so a stays odd; the
// trailing zeros are counted as 63 - lzcnt(b & -b) (AVX-512 CD), and a lane
// whose b is 0 shifts by 64 to 0.  Precondition: a < 2^52, b < 2^53.  Each
// step takes at least one bit from a or from b (the difference is even, and
// its zeros go), so every lane is done within 52 + 53 steps; the loop stops
// there whatever happens, so that a fault would show as a wrong answer
// rather than as a hang.
template <typename L>
[[FENJIE_IFMA_INLINE]] inline typename L::vec gcd(typename L::vec a, typename L::vec b) {
    using vec = typename L::vec;
    const vec top = L::set1(63);
    for (int step = 0; step < 52 + 53 + 1; ++step) {
        const typename L::mask going = L::nonzero(b);
        if (going == 0) return a;
        const vec lowest = L::and_(b, L::sub(L::zero(), b));
        b = L::shift_right(b, L::sub(top, L::lzcnt(lowest)));
        const vec smaller = L::min(a, b), larger = L::max(a, b);
        a = L::select(going, a, smaller);
        b = L::keep(going, L::sub(larger, smaller));
    }
    return a;
}

#undef FENJIE_LANE

}  // namespace fenjie::lanes

#endif
