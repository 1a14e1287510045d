// Arithmetic on Montgomery curves B y^2 = x^3 + A x^2 + x through the
// x-coordinate alone, as a projective pair (X : Z): doubling, differential
// addition and Montgomery's ladder, the steps the elliptic-curve method is
// made of.
//
// The operations are written once over an arithmetic Ops (exact_ops,
// lazy_ops or half_lazy_ops, arithmetic/montgomery.hpp): coordinates are
// values of that arithmetic, and a24 = (A + 2) / 4 is a form in [0, n).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "arithmetic/montgomery.hpp"

namespace fenjie {

// A point's x-coordinate X/Z, both Montgomery forms.
struct xz_point {
    std::uint64_t x;
    std::uint64_t z;
};

// The curve operations are written once over an arithmetic Ops (exact_ops,
// lazy_ops or half_lazy_ops, arithmetic/montgomery.hpp): coordinates are
// values of that arithmetic, and a24 is a form in [0, n).

// Returns 2P on the curve with a24 = (A + 2) / 4.  With s = X + Z,
// t = X - Z and e = s^2 - t^2 = 4XZ:
//   X(2P) = s^2 t^2,  Z(2P) = e (t^2 + a24 e).
// Three products and two squarings.
template <typename Ops>
[[gnu::always_inline]] inline xz_point xdbl(xz_point p, std::uint64_t a24, const montgomery& m) {
    const std::uint64_t s = Ops::add(p.x, p.z, m), t = Ops::sub(p.x, p.z, m);
    const std::uint64_t s2 = Ops::mul(s, s, m);
    const std::uint64_t t2 = Ops::mul(t, t, m);
    const std::uint64_t e = Ops::sub(s2, t2, m);
    return {Ops::mul(s2, t2, m), Ops::mul(e, Ops::add(t2, Ops::mul(a24, e, m), m), m)};
}

// Returns P + Q given D = P - Q (D not the zero point):
//   u = (XP - ZP)(XQ + ZQ), v = (XP + ZP)(XQ - ZQ),
//   X(P+Q) = ZD (u + v)^2,  Z(P+Q) = XD (u - v)^2.
// Four products and two squarings; one product fewer when ZD = 1
// (xadd_unit).
template <typename Ops>
[[gnu::always_inline]] inline xz_point xadd(xz_point p, xz_point q, xz_point d,
                                            const montgomery& m) {
    const std::uint64_t u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
    const std::uint64_t v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
    const std::uint64_t sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
    return {Ops::mul(d.z, Ops::mul(sum, sum, m), m),
            Ops::mul(d.x, Ops::mul(difference, difference, m), m)};
}

// xadd with D = (dx : 1).
template <typename Ops>
[[gnu::always_inline]] inline xz_point xadd_unit(xz_point p, xz_point q, std::uint64_t dx,
                                                 const montgomery& m) {
    const std::uint64_t u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
    const std::uint64_t v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
    const std::uint64_t sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
    return {Ops::mul(sum, sum, m), Ops::mul(dx, Ops::mul(difference, difference, m), m)};
}

// Swaps a and b when mask is all ones, leaves them when it is zero.
[[gnu::always_inline]] inline void cswap(xz_point& a, xz_point& b, std::uint64_t mask) {
    const std::uint64_t sx = (a.x ^ b.x) & mask;
    const std::uint64_t sz = (a.z ^ b.z) & mask;
    a.x ^= sx;
    b.x ^= sx;
    a.z ^= sz;
    b.z ^= sz;
}

// Precondition: bits >= 1 is the bit length of the scalar k held in
// little-endian 64-bit words.  Returns kP for P = (x : 1) by Montgomery's
// ladder: the pair (jP, (j+1)P) always has difference P, so xadd_unit
// applies.  A set bit takes (r0, r1) to (r0 + r1, 2 r1), a clear one to
// (2 r0, r0 + r1); so the step doubles r0 and adds after swapping the pair
// when the bit is set.  Rather than swap back at once, the pair is left
// swapped and the next bit's swap is combined with it: one swap per bit,
// by masks rather than by branches on the bits of k.
//
// Lanes curves at once, by the same k: curve c has a24[c] and starts at
// (x[c] : 1).  A step of one curve is a chain of dependent products, each
// waiting for the one before; the steps of two curves do not wait for each
// other, and the processor overlaps them, so two curves in lockstep cost
// well under twice one (bench/methods times both).
template <typename Ops, std::size_t Lanes>
std::array<xz_point, Lanes>
ladder(const std::array<std::uint64_t, Lanes>& x, const std::uint64_t* k, int bits,
       const std::array<std::uint64_t, Lanes>& a24, const montgomery& m) {
    std::array<xz_point, Lanes> r0, r1;
    for (std::size_t c = 0; c < Lanes; ++c) {
        r0[c] = {x[c], m.one};
        r1[c] = xdbl<Ops>(r0[c], a24[c], m);
    }
    std::uint64_t swapped = 0;  // all ones while the pairs are held swapped
    // The bits below the leading one, word by word from the top, each word
    // shifted so that its next bit is the sign bit.
    int left = bits - 1;  // bits still to take
    for (int w = (left - 1) >> 6; left > 0; --w) {
        const int count = left - 64 * w;  // bits of word w still to take, 1..64
        std::uint64_t word = count == 64 ? k[w] : k[w] << (64 - count);
        left -= count;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t bit = 0 - (word >> 63);  // all ones for a set bit
            word <<= 1;
            for (std::size_t c = 0; c < Lanes; ++c) cswap(r0[c], r1[c], bit ^ swapped);
            swapped = bit;
            for (std::size_t c = 0; c < Lanes; ++c) r1[c] = xadd_unit<Ops>(r0[c], r1[c], x[c], m);
            for (std::size_t c = 0; c < Lanes; ++c) r0[c] = xdbl<Ops>(r0[c], a24[c], m);
        }
    }
    for (std::size_t c = 0; c < Lanes; ++c) cswap(r0[c], r1[c], swapped);
    return r0;
}

// One curve's ladder.
template <typename Ops>
xz_point ladder(std::uint64_t x, const std::uint64_t* k, int bits, std::uint64_t a24,
                const montgomery& m) {
    return ladder<Ops, 1>({x}, k, bits, {a24}, m)[0];
}

}  // namespace fenjie
