// Montgomery arithmetic in the lanes for moduli above 2^52: each 64-bit
// lane modulo its own odd n < 2^63, in the scalar arithmetic's own forms (R
// = 2^64, arithmetic/montgomery.hpp), each product from 52-bit
// multiply-adds.
//
// A value stays one 64-bit word, so that sums and differences cost what
// they cost in the 52-bit lanes (lanes/ifma/arithmetic52.hpp); only a
// product splits its operands into a low limb of 52 bits and a high one of
// at most 12.  The reduction takes the 64 bits of R in two steps, 52 and
// then 12: q0 = t (-n^-1) mod 2^52 makes t + q0 n a multiple of 2^52, and
// q1 = t' (-n^-1) mod 2^12 makes t' + q1 n, for t' = (t + q0 n) / 2^52, a
// multiple of 2^12; together q = q0 + 2^52 q1 < R makes t + qn a multiple
// of R, so r = (t + qn) / R = t / R mod n, exactly what redc computes.  For
// t < nR, r < t / R + n < 2n, below 2^64 since n < 2^63.
//
// Since the forms are the scalar ones, a lane's every value is the value
// the scalar curve computes in exact_ops, bit for bit (tests/engine check
// that), and a curve's start, its inverse and its gcds are the scalar
// code's own.  The same attribute rules as for lanes/ifma/arithmetic52.hpp
// apply.
#pragma once

#include "lanes/ifma/arithmetic52.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie::lanes {

#define FENJIE_LANE [[FENJIE_IFMA_INLINE]] static

// Each lane's n (below 2^63), its bits above the low 52, and -n^-1 mod 2^52.
template <typename L>
struct modulus63 {
    typename L::vec n, high, minus_ninv;
};

// Precondition: n[i] odd, below 2^63; ninv[i] = n[i]^-1 mod 2^64 (the
// scalar arithmetic's).
template <typename L>
[[FENJIE_IFMA_INLINE]] inline modulus63<L> load_modulus63(const std::uint64_t* n,
                                                          const std::uint64_t* ninv) {
    const typename L::vec nv = L::load(n), low52v = L::set1(low52);
    return {nv, L::template shift_right_by<52>(nv),
            L::and_(L::sub(L::zero(), L::load(ninv)), low52v)};
}

// Forms in [0, n), as exact_ops; n < 2^63, so a sum stays below 2^64.
template <typename L>
struct exact63 {
    using vec = typename L::vec;
    FENJIE_LANE vec add(vec a, vec b, const modulus63<L>& m) {
        const vec s = L::add(a, b);  // below 2n: the smaller of s and s - n
        return L::min(s, L::sub(s, m.n));
    }
    FENJIE_LANE vec sub(vec a, vec b, const modulus63<L>& m) {
        const vec d = L::sub(a, b);
        return L::min(d, L::add(d, m.n));
    }
    // Precondition: a, b < n.  The form of the product, in [0, n).
    FENJIE_LANE vec mul(vec a, vec b, const modulus63<L>& m) {
        const vec low52v = L::set1(low52);
        const vec a0 = L::and_(a, low52v), a1 = L::template shift_right_by<52>(a);
        const vec b0 = L::and_(b, low52v), b1 = L::template shift_right_by<52>(b);
        // ab = t0 + t1 2^52 + t2 2^104: a1, b1 < 2^12, so a0 b1 and a1 b0
        // are below 2^64 and their high halves below 2^12, and a1 b1 below
        // 2^24 is its low half alone.
        const vec t0 = L::lo52(L::zero(), a0, b0);
        vec t1 = L::hi52(L::zero(), a0, b0);
        t1 = L::lo52(t1, a0, b1);
        t1 = L::lo52(t1, a1, b0);
        vec t2 = L::hi52(L::zero(), a0, b1);
        t2 = L::hi52(t2, a1, b0);
        t2 = L::lo52(t2, a1, b1);
        return reduce(t0, t1, t2, m);
    }
    // a^2, two multiply-adds fewer: with c = 2 a1 (below 2^13), a^2 =
    // a0^2 + a0 c 2^52 + a1^2 2^104, and a0 c < 2^65 splits as any product.
    FENJIE_LANE vec sqr(vec a, const modulus63<L>& m) {
        const vec a0 = L::and_(a, L::set1(low52)), a1 = L::template shift_right_by<52>(a);
        const vec c = L::add(a1, a1);
        const vec t0 = L::lo52(L::zero(), a0, a0);
        const vec t1 = L::lo52(L::hi52(L::zero(), a0, a0), a0, c);
        const vec t2 = L::lo52(L::hi52(L::zero(), a0, c), a1, a1);
        return reduce(t0, t1, t2, m);
    }

private:
    // t = t0 + t1 2^52 + t2 2^104 < nR, t0 < 2^52, t1 < 3 2^52.  Returns t / R
    // mod n in [0, n).  Step one: t0 + lo(q0 n) is a multiple of 2^52 below
    // 2^53, so 0 when t0 is 0 and 2^52 otherwise, a carry of min(t0, 1)
    // with no product for it; then t' = t1' + t2' 2^52
    // with t1' below 6 2^52.  Step two takes q1 from the low 12 bits of t1'
    // (the multiply-add reads its low 52, which agree there); a = t1' +
    // lo(q1 n) is a multiple of 2^12 below 2^55, and r = a / 2^12 +
    // b 2^40 with b = t2' + hi(q1 n) + q1 high, exactly, with no carry
    // lost: r < 2n < 2^64.  The multiply-adds read n's low 52 bits; its
    // high bits come in through `high`.
    FENJIE_LANE vec reduce(vec t0, vec t1, vec t2, const modulus63<L>& m) {
        const vec q0 = L::lo52(L::zero(), t0, m.minus_ninv);
        t1 = L::hi52(t1, q0, m.n);
        t1 = L::lo52(t1, q0, m.high);
        t1 = L::add(t1, L::min(t0, L::set1(1)));
        t2 = L::hi52(t2, q0, m.high);
        const vec q1 = L::and_(L::lo52(L::zero(), t1, m.minus_ninv), L::set1(0xfff));
        const vec a = L::lo52(t1, q1, m.n);
        vec b = L::hi52(t2, q1, m.n);
        b = L::lo52(b, q1, m.high);
        const vec r = L::add(L::template shift_right_by<12>(a), L::template shift_left_by<40>(b));
        return L::min(r, L::sub(r, m.n));
    }
};

#undef FENJIE_LANE

}  // namespace fenjie::lanes

#endif
