// Montgomery arithmetic in the eight 64-bit lanes of an AVX-512 register,
// each lane modulo its own odd n < 2^52, by the 52-bit multiply-adds of
// AVX-512 IFMA (vpmadd52luq, vpmadd52huq): eight products for the price of
// a few scalar ones.
//
// Here R = 2^52: a residue x mod n is held as x 2^52 mod n, in [0, n).
// The same trick as redc (montgomery.hpp) reduces a product, with 52-bit
// words: the low and the high 52 bits of a 104-bit product are one
// instruction each.  gcd(x 2^52 mod n, n) = gcd(x, n), so the factor
// finders take gcds of these forms too; and a form converts from the
// scalar arithmetic's (R = 2^64) by halving 12 times (halve_mod).
//
// Only code compiled for the processor's AVX-512 IFMA may use these: each
// function carries the target attribute FENJIE_IFMA, and the engine calls
// into them only when code_path says the processor has IFMA
// (code_path.hpp).  The program itself stays built for plain x86-64.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define FENJIE_IFMA_LANES 1

#include <immintrin.h>

#include <cstdint>

// The target of every function that touches the lanes.
#define FENJIE_IFMA gnu::target("avx512f,avx512cd,avx512ifma")

namespace fenjie::lanes {

inline constexpr int width = 8;
// The moduli the lanes serve: odd n below 2^52.
inline constexpr std::uint64_t limit = std::uint64_t{1} << 52;
inline constexpr std::uint64_t low52 = limit - 1;

using vec = __m512i;

// Eight moduli, 2n, and n^-1 mod 2^52 for each.
struct modulus {
    vec n;
    vec twice;
    vec ninv;
};

// The unsigned minimum of each lane.  Spelt with a full mask, since the
// plain intrinsic of g++ 12 fills its unused operand from a variable read
// uninitialised, which -Wuninitialized reports.
[[FENJIE_IFMA, gnu::always_inline]] inline vec min(vec a, vec b) {
    return _mm512_mask_min_epu64(a, static_cast<__mmask8>(0xff), a, b);
}

// Precondition: a, b < n.  a + b mod n.  If a + b >= n, subtracting n
// gives the smaller value; if not, it wraps past zero to a larger one: so
// the unsigned minimum of the two is the answer, with no compare.
[[FENJIE_IFMA, gnu::always_inline]] inline vec add(vec a, vec b, const modulus& m) {
    const vec s = _mm512_add_epi64(a, b);
    return min(s, _mm512_sub_epi64(s, m.n));
}

// Precondition: a, b < n.  a - b mod n, by the same minimum.
[[FENJIE_IFMA, gnu::always_inline]] inline vec sub(vec a, vec b, const modulus& m) {
    const vec d = _mm512_sub_epi64(a, b);
    return min(d, _mm512_add_epi64(d, m.n));
}

// Precondition: a, b < n (forms).  The form of the product, in [0, n).
//
// t = ab = hi 2^52 + lo, below n 2^52, so hi < n.  With q = lo n^-1 mod
// 2^52, qn agrees with t in its low 52 bits exactly, so t - qn =
// (hi - hi52(qn)) 2^52 with no carry, and (t - qn) / 2^52 = t / 2^52 mod n.
// Both high parts are below n, so hi - hi52(qn) + n lies in (0, 2n), and
// the minimum with itself less n brings it into [0, n).  Every operand of
// a multiply-add is below 2^52, as the instructions require.
[[FENJIE_IFMA, gnu::always_inline]] inline vec mul(vec a, vec b, const modulus& m) {
    const vec zero = _mm512_setzero_si512();
    const vec lo = _mm512_madd52lo_epu64(zero, a, b);
    const vec hi = _mm512_madd52hi_epu64(zero, a, b);
    const vec q = _mm512_madd52lo_epu64(zero, lo, m.ninv);
    const vec qn_hi = _mm512_madd52hi_epu64(zero, q, m.n);
    const vec r = _mm512_add_epi64(_mm512_sub_epi64(hi, qn_hi), m.n);
    return min(r, _mm512_sub_epi64(r, m.n));
}

// The lanes' two arithmetics, with the same three operations, as
// exact_ops and half_lazy_ops in montgomery.hpp.  exact keeps forms in
// [0, n) (add, sub, mul above) and serves n < 2^52.  half_lazy keeps any
// value below 2n congruent to the form, and serves n < 2^50: then the
// product of two such values is below 4n^2 < n 2^52, so the argument of
// mul holds without its last correction, and hi - hi52(qn) + n, in (0, 2n),
// is a value of the arithmetic as it stands; each sum and difference comes
// back below 2n by the same minimum with 2n.  Every gcd with n sees only
// residues, so both give the same answers.
struct exact {
    [[FENJIE_IFMA, gnu::always_inline]] static vec add(vec a, vec b, const modulus& m) {
        return lanes::add(a, b, m);
    }
    [[FENJIE_IFMA, gnu::always_inline]] static vec sub(vec a, vec b, const modulus& m) {
        return lanes::sub(a, b, m);
    }
    [[FENJIE_IFMA, gnu::always_inline]] static vec mul(vec a, vec b, const modulus& m) {
        return lanes::mul(a, b, m);
    }
};

struct half_lazy {
    [[FENJIE_IFMA, gnu::always_inline]] static vec add(vec a, vec b, const modulus& m) {
        const vec s = _mm512_add_epi64(a, b);  // below 4n
        return min(s, _mm512_sub_epi64(s, m.twice));
    }
    [[FENJIE_IFMA, gnu::always_inline]] static vec sub(vec a, vec b, const modulus& m) {
        const vec d = _mm512_sub_epi64(_mm512_add_epi64(a, m.twice), b);  // in (0, 4n)
        return min(d, _mm512_sub_epi64(d, m.twice));
    }
    [[FENJIE_IFMA, gnu::always_inline]] static vec mul(vec a, vec b, const modulus& m) {
        const vec zero = _mm512_setzero_si512();
        const vec lo = _mm512_madd52lo_epu64(zero, a, b);
        const vec hi = _mm512_madd52hi_epu64(zero, a, b);
        const vec q = _mm512_madd52lo_epu64(zero, lo, m.ninv);
        const vec qn_hi = _mm512_madd52hi_epu64(zero, q, m.n);
        return _mm512_add_epi64(_mm512_sub_epi64(hi, qn_hi), m.n);
    }
};

// n < 2^50: the largest modulus half_lazy serves is 2^50 - 1.
inline constexpr std::uint64_t half_lazy_limit = std::uint64_t{1} << 50;

// Precondition: each lane of a odd.  gcd(a, b) in each lane: the binary
// gcd of gcd.hpp, all lanes in step until the last is done (a lane whose
// b is 0 is done, and keeps its a).  Each step makes b odd, then replaces
// the pair by the smaller and the difference, so a stays odd; the
// trailing zeros are counted as 63 - lzcnt(b & -b) (AVX-512 CD).
[[FENJIE_IFMA, gnu::always_inline]] inline vec gcd(vec a, vec b) {
    const vec zero = _mm512_setzero_si512();
    const vec top = _mm512_set1_epi64(63);
    const auto all_lanes = static_cast<__mmask8>(0xff);
    for (;;) {
        const __mmask8 going = _mm512_test_epi64_mask(b, b);
        if (going == 0) return a;
        const vec lowest = _mm512_and_si512(b, _mm512_sub_epi64(zero, b));
        const vec zeros_below = _mm512_sub_epi64(top, _mm512_maskz_lzcnt_epi64(all_lanes, lowest));
        b = _mm512_maskz_srlv_epi64(all_lanes, b, zeros_below);
        const vec smaller = min(a, b);
        const vec larger = _mm512_mask_max_epu64(a, all_lanes, a, b);
        a = _mm512_mask_mov_epi64(a, going, smaller);
        b = _mm512_sub_epi64(larger, smaller);
        b = _mm512_maskz_mov_epi64(going, b);
    }
}

[[FENJIE_IFMA, gnu::always_inline]] inline vec load(const std::uint64_t* p) {
    return _mm512_loadu_si512(p);
}

[[FENJIE_IFMA, gnu::always_inline]] inline void store(std::uint64_t* p, vec v) {
    _mm512_storeu_si512(p, v);
}

// (The masked forms of the intrinsics below, with every lane in the mask,
// are the plain instructions: the plain intrinsics of g++ 12 fill their
// unused operand from a variable read uninitialised, which -Wuninitialized
// reports.)

// Each lane of a where the bit of `take_b` is clear, of b where it is set.
[[FENJIE_IFMA, gnu::always_inline]] inline vec select(__mmask8 take_b, vec a, vec b) {
    return _mm512_mask_blend_epi64(take_b, a, b);
}

}  // namespace fenjie::lanes

#endif
