// Lenstra's elliptic-curve method on Montgomery curves, in Montgomery
// arithmetic.
//
// A Montgomery curve B y^2 = x^3 + A x^2 + x is used through the
// x-coordinate alone, as a projective pair (X : Z).  Modulo a prime p | n
// the curve's points form a group of some order near p; if that order is
// built from primes up to B1 and at most one more prime up to B2, then
// multiplying a point by every prime power up to B1 (stage 1) and then by
// each prime up to B2 (stage 2) reaches the group's zero, whose Z is 0
// mod p, and gcd(Z, n) reveals p.  Each curve gives an independent order, so
// the method tries curve after curve.
//
// Two families of curves are used, each from a place that n itself
// chooses (curve_seed; nth_curve says in which order).  A table of curves
// over the rationals with torsion Z/2 x Z/8, whose orders are divisible by
// 16 (torsion_curves.hpp, written by tools/curves.gp); and Suyama's: for
// sigma >= 6, u = sigma^2 - 5, v = 4 sigma,
//   x0 = u^3 / v^3,   (A + 2) / 4 = (v - u)^3 (3u + v) / (16 u^3 v),
// whose group orders are all divisible by 12 (H. Suyama, 1985; see
// P. Zimmermann and B. Dodson, "20 years of ECM", ANTS 2006).
// One modular inverse per curve turns the fractions into residues, so the
// starting point has Z = 1 and the doubling needs no denominator; that
// saves two of twelve products per bit of stage 1.
//
// Everything after the curve's set-up is written over an arithmetic Ops:
// exact_ops for any n, lazy_ops for n < 2^60, which drops every
// conditional correction and so about a quarter of the instructions, or
// half_lazy_ops for n < 2^62, which drops those of the products
// (montgomery.hpp).  Every test a curve makes is a gcd with n, which sees
// only residues, so all three give the same answers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gcd.hpp"
#include "montgomery.hpp"
#include "pollard_rho.hpp"
#include "torsion_curves.hpp"
#include "trial_division.hpp"

namespace fenjie {

// A point's x-coordinate X/Z, both Montgomery forms.
struct xz_point {
    std::uint64_t x;
    std::uint64_t z;
};

// The curve operations are written once over an arithmetic Ops (exact_ops,
// lazy_ops or half_lazy_ops, montgomery.hpp): coordinates are values of
// that arithmetic, and a24 is a form in [0, n).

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
// other, and the processor overlaps them.  Measured for the largest
// setting (B1 = 200, n near 2^63): 7.1 us for one curve's stage 1, 10.4 us
// for two in lockstep; in lazy arithmetic (below 2^60) about 15% less a
// curve.
template <typename Ops, int Lanes>
std::array<xz_point, Lanes>
ladder(const std::array<std::uint64_t, Lanes>& x, const std::uint64_t* k, int bits,
       const std::array<std::uint64_t, Lanes>& a24, const montgomery& m) {
    std::array<xz_point, Lanes> r0, r1;
    for (int c = 0; c < Lanes; ++c) {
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
            for (int c = 0; c < Lanes; ++c) cswap(r0[c], r1[c], bit ^ swapped);
            swapped = bit;
            for (int c = 0; c < Lanes; ++c) r1[c] = xadd_unit<Ops>(r0[c], r1[c], x[c], m);
            for (int c = 0; c < Lanes; ++c) r0[c] = xdbl<Ops>(r0[c], a24[c], m);
        }
    }
    for (int c = 0; c < Lanes; ++c) cswap(r0[c], r1[c], swapped);
    return r0;
}

// One curve's ladder.
template <typename Ops>
xz_point ladder(std::uint64_t x, const std::uint64_t* k, int bits, std::uint64_t a24,
                const montgomery& m) {
    return ladder<Ops, 1>({x}, k, bits, {a24}, m)[0];
}

namespace ecm_detail {

constexpr std::uint32_t gcd32(std::uint32_t a, std::uint32_t b) {
    while (b != 0) {
        const std::uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Stage 2 steps by giant multiples of wheel = 2*3*5*7: every prime
// q > wheel/2 is i*wheel + j or i*wheel - j with i >= 1 and j < wheel/2
// prime to wheel, one of the 24 residues below.
inline constexpr std::uint32_t wheel = 210;
inline constexpr int babies = 24;  // phi(210) / 2

struct residues {
    std::uint32_t j[babies];
};
constexpr residues baby_residues() {
    residues r{};
    int k = 0;
    for (std::uint32_t j = 1; j < wheel / 2; j += 2)
        if (gcd32(j, wheel) == 1) r.j[k++] = j;
    return r;
}
inline constexpr residues baby = baby_residues();

}  // namespace ecm_detail

// The bounds of one ECM setting and what they imply, computed at compile
// time.
//
// Stage 1 multiplies by k = the product of every odd prime power p^e <= B1
// (e maximal), held as a little-endian multi-word number; then by 2^twos,
// twos = floor(log2 B1), as doublings.
//
// Stage 2 covers every prime q in (B1, B2].  Above wheel/2 each is
// i*wheel + j or i*wheel - j; `pairs` lists each needed (i, j) once (one
// pair covers both of its primes), as i * 32 + (index of j).  Below
// wheel/2 the primes are babies themselves: if qP is the zero point mod p,
// the baby qP has Z = 0 mod p, and the inversion that scales the babies
// reveals p.  (Putting those primes into k instead, as a first version
// did, made the stage-1 scalar of B1 = 40 three times as long.)
template <std::uint32_t B1, std::uint32_t B2>
struct ecm_plan {
    static_assert(B1 >= 3 && B1 < 65536, "stage-1 prime powers are multiplied in 16 bits");
    static constexpr std::uint32_t b1 = B1;
    static constexpr std::uint32_t b2 = B2;
    static constexpr int giants = static_cast<int>(B2 / ecm_detail::wheel) + 1;
    static_assert(giants < 2048, "a pair entry holds the giant index in 11 bits");

    static constexpr bool needed(int i, int k) {
        const std::uint32_t j = ecm_detail::baby.j[k];
        const std::uint32_t g = static_cast<std::uint32_t>(i) * ecm_detail::wheel;
        const std::uint32_t hi = g + j, lo = g - j;  // g >= wheel > j
        return (hi > B1 && hi <= B2 && detail::is_small_prime(hi)) ||
               (lo > B1 && lo <= B2 && detail::is_small_prime(lo));
    }
    static constexpr int count_pairs() {
        int count = 0;
        for (int i = 1; i <= giants; ++i)
            for (int k = 0; k < ecm_detail::babies; ++k) count += needed(i, k);
        return count;
    }
    static constexpr int pair_count = count_pairs();
    // log2 of the stage-1 scalar is below the sum of log2(p) * log_p(B1)
    // over the primes, psi(B1) / ln 2 < 1.03883 B1 / ln 2 < 1.5 B1 (Rosser
    // and Schoenfeld's bound on Chebyshev's psi); words for that, and one
    // to spare.
    static constexpr int max_words = static_cast<int>(B1 * 3 / 2 / 64) + 2;
    static constexpr int count_odd_primes() {
        int count = 0;
        for (std::uint32_t p = 3; p <= B1; p += 2) count += detail::is_small_prime(p);
        return count;
    }
    static constexpr int odd_primes = count_odd_primes();
    // The steps of the careful stage 1: the factors of k one prime at a
    // time, then the doublings.
    static constexpr int count_steps() {
        int steps = 0;
        for (std::uint32_t p = 2; p <= B1; ++p)
            if (detail::is_small_prime(p))
                for (std::uint32_t q = p; q <= B1; q *= p) ++steps;
        return steps;
    }
    static constexpr int careful_steps = count_steps();

    struct tables {
        std::uint64_t k[max_words];
        int bits;
        int twos;
        std::uint16_t pairs[pair_count > 0 ? pair_count : 1];
        // The factors of k one prime at a time, for the careful stage 1:
        // prime[i] taken power[i] times.
        std::uint16_t prime[odd_primes];
        std::uint8_t power[odd_primes];
    };

    static constexpr tables make() {
        tables t{};
        t.twos = 0;
        for (std::uint32_t q = 2; q <= B1; q *= 2) ++t.twos;
        int words = 1;
        t.k[0] = 1;
        int primes = 0;
        for (std::uint32_t p = 3; p <= B1; p += 2) {
            if (!detail::is_small_prime(p)) continue;
            std::uint64_t q = p;
            std::uint8_t e = 1;
            for (; q * p <= B1; ++e) q *= p;
            t.prime[primes] = static_cast<std::uint16_t>(p);
            t.power[primes++] = e;
            // k *= q, in 32-bit halves: each partial product is below 2^48.
            std::uint64_t carry = 0;
            for (int w = 0; w < words; ++w) {
                const std::uint64_t lo = (t.k[w] & 0xffffffff) * q + carry;
                const std::uint64_t hi = (t.k[w] >> 32) * q + (lo >> 32);
                t.k[w] = (lo & 0xffffffff) | (hi << 32);
                carry = hi >> 32;
            }
            if (carry != 0) t.k[words++] = carry;
        }
        t.bits = 64 * (words - 1);
        for (std::uint64_t top = t.k[words - 1]; top != 0; top >>= 1) ++t.bits;
        int count = 0;
        for (int i = 1; i <= giants; ++i)
            for (int j = 0; j < ecm_detail::babies; ++j)
                if (needed(i, j)) t.pairs[count++] = static_cast<std::uint16_t>(i * 32 + j);
        return t;
    }
    static constexpr tables table = make();
};

// Where a curve starts: a24 = (A + 2)/4 and the x of its starting point
// (Z = 1), both forms in [0, n).  When an inverse needed for them does not
// exist, g = gcd(that value, n) != 1 instead, and a24 and x are unset.
struct curve_start {
    std::uint64_t a24;
    std::uint64_t x;
    std::uint64_t g;
};

// The start of the curve a24 = an/ad with x = xn/xd (forms), by one
// inverse of ad xd: a24 = an xd / (ad xd), x = xn ad / (ad xd).
inline curve_start start_from_fractions(std::uint64_t an, std::uint64_t ad, std::uint64_t xn,
                                        std::uint64_t xd, const montgomery& m) {
    std::uint64_t inv = 0;
    const std::uint64_t g = mont_inverse(mont_mul(ad, xd, m), m, inv);
    if (g != 1) return {0, 0, g};
    return {mont_mul(mont_mul(an, xd, m), inv, m), mont_mul(mont_mul(xn, ad, m), inv, m), 1};
}

// Suyama's curve sigma >= 6: a24 = (v-u)^3 (3u+v) / (16 u^3 v) and
// x0 = u^3 / v^3.
inline curve_start suyama_start(const montgomery& m, std::uint64_t sigma) {
    const std::uint64_t n = m.n;
    const std::uint64_t s = to_mont(sigma, m);
    const std::uint64_t u = sub_mod(mont_sqr(s, m), to_mont(5, m), n);
    const std::uint64_t v = add_mod(add_mod(s, s, n), add_mod(s, s, n), n);
    const std::uint64_t u3 = mont_mul(mont_sqr(u, m), u, m);
    const std::uint64_t v3 = mont_mul(mont_sqr(v, m), v, m);
    const std::uint64_t vu = sub_mod(v, u, n);
    const std::uint64_t w3uv = add_mod(add_mod(u, u, n), add_mod(u, v, n), n);  // 3u + v
    const std::uint64_t num = mont_mul(mont_mul(mont_sqr(vu, m), vu, m), w3uv, m);
    const std::uint64_t den = mont_mul(mont_mul(u3, v, m), to_mont(16, m), m);
    return start_from_fractions(num, den, u3, v3, m);
}

// |v| < R/2.  The form of the integer v mod n.
inline std::uint64_t signed_form(std::int64_t v, const montgomery& m) {
    const std::uint64_t magnitude =
        v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t f = to_mont(magnitude, m);  // any value below R is accepted
    return v < 0 && f != 0 ? m.n - f : f;
}

// A curve of the table (torsion_curves.hpp).
inline curve_start table_start(const montgomery& m, const rational_curve& c) {
    return start_from_fractions(signed_form(c.a24_num, m), signed_form(c.a24_den, m),
                                signed_form(c.w_num, m), signed_form(c.w_den, m), m);
}

// The curves tried for n depend on n.  A prime p defeats a curve (its
// order modulo p is not smooth enough) with some probability, independently
// from curve to curve; so with one fixed order of curves, primes can be
// searched for that defeat the first k curves, and the product of two such
// primes fails at least k curves.  Here a seed mixed from n picks where in
// a family of 2^31 Suyama curves (consecutive sigma) the search for n
// begins: that p defeats the curves tried for one number says nothing of
// those tried for another, so a product built of such primes needs no more
// curves than a random one.  The same n always gets the same curves, hence
// the same answer in the same time.
//
// The seed is the finaliser of the splitmix64 generator: a bijection of
// 64-bit words, each output bit depending on every input bit.
constexpr std::uint64_t curve_seed(std::uint64_t n) {
    std::uint64_t z = n + 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

// Precondition: 0 <= k < 2^30.  The sigma of curve k for a seed: from
// 6 + (seed >> 33) on, one after another; every value lies in
// [6, 2^31 + 2^30 + 6), where Suyama's formulas need sigma >= 6 only.
constexpr std::uint64_t ecm_sigma(std::uint64_t seed, int k) {
    return 6 + (seed >> 33) + static_cast<std::uint64_t>(k);
}

// The k-th curve tried for the seed.  The first table_first come from the
// table of curves with torsion Z/2 x Z/8 (torsion_curves.hpp), consecutive from a
// place the seed picks; the rest are Suyama's (ecm_sigma).  Over 60,000
// balanced products of 63 bits the mean number of curves (the cheap first
// one included) was 5.14 with Suyama's curves alone, 5.06, 4.96, 4.88 and
// 4.86 with 2, 4, 8 and 16 table curves first: a table curve succeeds a
// little more often.  More than a few table curves would be a gift to an
// adversary, though: among 128 curves, primes can be found that few of
// them find, and their products then fail most table curves wherever the
// seed starts.  Eight bounds what that can cost at about eight curves.
inline constexpr int table_first = 8;
static_assert(table_first <= torsion_curve_count);

inline curve_start nth_curve(const montgomery& m, std::uint64_t seed, int k) {
    if (k < table_first) {
        const std::uint64_t i = (seed + static_cast<std::uint64_t>(k)) % torsion_curve_count;
        return table_start(m, torsion_curves[i]);
    }
    return suyama_start(m, ecm_sigma(seed, k - table_first));
}

// Precondition: x < 2^16 odd or 2, p not the zero point modulo any prime
// factor of n.  Returns xP by a ladder whose difference is p itself (not
// scaled to Z = 1): one product more a bit than ladder(), for the careful
// stage 1 only.
template <typename Ops>
xz_point multiply_small(xz_point p, std::uint32_t x, std::uint64_t a24, const montgomery& m) {
    xz_point r0 = p, r1 = xdbl<Ops>(p, a24, m);
    for (int i = static_cast<int>(std::bit_width(x)) - 2; i >= 0; --i) {
        if ((x >> i) & 1) {
            r0 = xadd<Ops>(r1, r0, p, m);
            r1 = xdbl<Ops>(r1, a24, m);
        } else {
            r1 = xadd<Ops>(r1, r0, p, m);
            r0 = xdbl<Ops>(r0, a24, m);
        }
    }
    return r0;
}

// Precondition: count >= 1, gcd(v[count - 1], n) != 1, and the v[i] grow
// in divisors: a prime factor of n that divides v[i] divides every later
// v[j].  Returns gcd(v[i], n) for the least i where it is not 1, by
// bisection: about log2(count) gcds.
inline std::uint64_t first_gcd(const std::uint64_t* v, int count, std::uint64_t n) {
    int lo = 0, hi = count - 1;  // the least such i is in [lo, hi]
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (gcd(v[mid], n) != 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return gcd(v[lo], n);
}

// Stage 1 the fast way, for Lanes curves at once (ladder): each start
// (x0[c] : 1) on the curve a24[c] multiplied by k, then doubled `twos`
// times.
template <typename Plan, typename Ops, int Lanes>
std::array<xz_point, Lanes> ecm_stage1(const montgomery& m,
                                       const std::array<std::uint64_t, Lanes>& a24,
                                       const std::array<std::uint64_t, Lanes>& x0) {
    const auto& t = Plan::table;
    std::array<xz_point, Lanes> p = ladder<Ops, Lanes>(x0, t.k, t.bits, a24, m);
    for (int i = 0; i < t.twos; ++i)
        for (int c = 0; c < Lanes; ++c) p[c] = xdbl<Ops>(p[c], a24[c], m);
    return p;
}

// Preconditions as for ecm_stages, and p the point stage 1 left on the
// curve a24, with gcd(Z, n) = 1.  Runs stage 2 and returns what
// ecm_stages returns.
template <typename Plan, typename Ops, bool careful = false>
std::uint64_t ecm_stage2(const montgomery& m, std::uint64_t a24, xz_point p) {
    const std::uint64_t n = m.n;
    const auto& t = Plan::table;
    std::uint64_t g = 1;

    // Stage 2.  For q = i*wheel +- j, qP is the zero mod p exactly when
    // the giant i*wheel*P and the baby jP have equal x mod p, that is when
    // p | X_G Z_j - X_j Z_G.  With every baby and giant first scaled to
    // Z = 1 (one inverse for all, by Montgomery's simultaneous inversion)
    // that is p | X_G - X_j: one product per pair into the accumulators.
    //
    // Babies: jP for every baby residue j.  All of them are prime to 6, so
    // they are among the multiples jP with j = 1, 5, 7, 11, 13, ... below
    // wheel/2 (35 of them; the c-th is j = 3c + 1 rounded to odd, and
    // c = j/3).  Each is the one two places back plus 6P, with the one four
    // places back as difference: two chains that do not wait for each
    // other, which the processor overlaps.
    constexpr int babies = ecm_detail::babies;
    constexpr int points = babies + Plan::giants;         // babies, then giants 1..
    constexpr int multiples = ecm_detail::wheel / 2 / 3;  // 35
    xz_point pt[points];
    xz_point giant1;  // wheel * P
    {
        const xz_point p2 = xdbl<Ops>(p, a24, m);
        const xz_point p3 = xadd<Ops>(p2, p, p, m);
        const xz_point p6 = xdbl<Ops>(p3, a24, m);
        xz_point mult[multiples];
        mult[0] = p;
        mult[1] = xadd<Ops>(p3, p2, p, m);             // 5P
        mult[2] = xadd<Ops>(mult[0], p6, mult[1], m);  // 7P = P + 6P, difference -5P
        mult[3] = xadd<Ops>(mult[1], p6, mult[0], m);  // 11P = 5P + 6P, difference -P
        for (int c = 4; c < multiples; ++c) mult[c] = xadd<Ops>(mult[c - 2], p6, mult[c - 4], m);
        for (int k = 0; k < babies; ++k) pt[k] = mult[ecm_detail::baby.j[k] / 3];
        // wheel * P = 2 (105 P), and 105P = 103P + 2P with difference 101P.
        giant1 = xdbl<Ops>(xadd<Ops>(mult[multiples - 1], p2, mult[multiples - 2], m), a24, m);
    }
    // Giants i*wheel*P, i = 1..giants (at pt[babies + i - 1]): each the one
    // two places back plus 2G, the one four back the difference, in two
    // chains again.
    xz_point* const giant = pt + babies - 1;
    giant[1] = giant1;
    const xz_point g2 = xdbl<Ops>(giant1, a24, m);
    if constexpr (Plan::giants >= 2) giant[2] = g2;
    if constexpr (Plan::giants >= 3) giant[3] = xadd<Ops>(g2, giant1, giant1, m);
    if constexpr (Plan::giants >= 4) giant[4] = xdbl<Ops>(g2, a24, m);
    for (int i = 5; i <= Plan::giants; ++i) giant[i] = xadd<Ops>(giant[i - 2], g2, giant[i - 4], m);

    if constexpr (careful) {
        // A point that is the zero modulo one factor only gives it here;
        // one that is the zero modulo all leaves nothing to invert.
        std::uint64_t running[points];
        running[0] = pt[0].z;
        for (int k = 1; k < points; ++k) running[k] = Ops::mul(running[k - 1], pt[k].z, m);
        if (gcd(running[points - 1], n) != 1) {
            g = first_gcd(running, points, n);
            return g == n ? 1 : g;
        }
    }

    // Simultaneous inversion, in two interleaved chains for the same reason:
    // prefix[k] = the product of Z_k, Z_(k-2), ... down to Z_0 or Z_1.  One
    // inverse of the two chains' product gives each chain's inverse; walking
    // back, 1/Z_k = prefix[k-2] / prefix[k].  A Z that is 0 mod p (a point
    // that is already the zero mod p) makes the inverse fail with p in the
    // gcd: a factor all the same.
    static_assert(points >= 2);
    std::uint64_t prefix[points];
    prefix[0] = pt[0].z;
    prefix[1] = pt[1].z;
    for (int k = 2; k < points; ++k) prefix[k] = Ops::mul(prefix[k - 2], pt[k].z, m);
    constexpr int last = points - 1;
    const std::uint64_t top_last = prefix[last], top_other = prefix[last - 1];
    std::uint64_t inv_all = 0;
    g = mont_inverse(Ops::reduce(Ops::mul(top_last, top_other, m), m), m, inv_all);
    if (g != 1) return g;
    std::uint64_t inv[2];  // inv[c]: the inverse of chain c's product so far
    inv[last & 1] = Ops::mul(inv_all, top_other, m);
    inv[(last - 1) & 1] = Ops::mul(inv_all, top_last, m);
    std::uint64_t x[points];
    for (int k = last; k >= 2; --k) {
        std::uint64_t& chain = inv[k & 1];
        x[k] = Ops::mul(pt[k].x, Ops::mul(chain, prefix[k - 2], m), m);
        chain = Ops::mul(chain, pt[k].z, m);
    }
    x[1] = Ops::mul(pt[1].x, inv[1], m);
    x[0] = Ops::mul(pt[0].x, inv[0], m);
    const std::uint64_t* const gx = x + babies - 1;  // gx[i]: giant i

    auto term = [&](int k) { return Ops::sub(gx[t.pairs[k] >> 5], x[t.pairs[k] & 31], m); };
    if constexpr (careful) {
        constexpr int count = Plan::pair_count > 0 ? Plan::pair_count : 1;
        std::uint64_t running[count];
        std::uint64_t product = m.one;
        for (int k = 0; k < Plan::pair_count; ++k)
            running[k] = product = Ops::mul(product, term(k), m);
        if (Plan::pair_count == 0 || gcd(product, n) == 1) return 1;
        g = first_gcd(running, Plan::pair_count, n);
        return g == n ? 1 : g;
    } else {
        // Four accumulators keep four chains of products in flight.
        std::uint64_t acc0 = m.one, acc1 = m.one, acc2 = m.one, acc3 = m.one;
        int k = 0;
        for (; k + 4 <= Plan::pair_count; k += 4) {
            acc0 = Ops::mul(acc0, term(k), m);
            acc1 = Ops::mul(acc1, term(k + 1), m);
            acc2 = Ops::mul(acc2, term(k + 2), m);
            acc3 = Ops::mul(acc3, term(k + 3), m);
        }
        for (; k < Plan::pair_count; ++k) acc0 = Ops::mul(acc0, term(k), m);
        const std::uint64_t all = Ops::mul(Ops::mul(acc0, acc1, m), Ops::mul(acc2, acc3, m), m);
        return gcd(all, n);
    }
}

// Precondition: n odd composite, no prime factor below 7 (so the baby
// residues are units mod n); a24 and x0 a curve's start (curve_start).
// Runs stage 1 and stage 2 on the curve and returns the gcd they found:
// 1 when the curve found nothing, a divisor 1 < d < n, or n itself when
// the curve reached the zero point modulo every prime factor of n at once.
//
// Careful, the same work arranged so that it separates the factors that a
// fast run found together.  Each prime p | n is found at some first place
// in a sequence of values, and divides every later one: the Z after each
// prime of stage 1 taken one at a time (a point that is the zero mod p
// stays so), then the running products of the points' Z and of the
// stage-2 pairs.  Bisection finds the first place where the gcd with n is
// not 1 (first_gcd); there the gcd is a proper divisor unless every
// factor appears at that same place, and then, and only then, a careful
// run returns 1.  It costs a little more than a fast run, and is needed
// after about one curve in forty at 63 bits (the chance that a curve finds
// both factors of a balanced product is about the square of finding one).
template <typename Plan, typename Ops, bool careful = false>
std::uint64_t ecm_stages(const montgomery& m, std::uint64_t a24, std::uint64_t x0) {
    const std::uint64_t n = m.n;
    const auto& t = Plan::table;
    // Every gcd is taken of a value of the arithmetic as it stands: any
    // value congruent to a residue has the same gcd with n.
    std::uint64_t g = 1;
    xz_point p{};
    if constexpr (careful) {
        p = {x0, m.one};
        std::uint64_t z[Plan::careful_steps];
        int steps = 0;
        for (int i = 0; i < Plan::odd_primes; ++i)
            for (int e = 0; e < t.power[i]; ++e) {
                p = multiply_small<Ops>(p, t.prime[i], a24, m);
                z[steps++] = p.z;
            }
        for (int i = 0; i < t.twos; ++i) {
            p = xdbl<Ops>(p, a24, m);
            z[steps++] = p.z;
        }
        if (gcd(p.z, n) != 1) {
            g = first_gcd(z, steps, n);
            return g == n ? 1 : g;
        }
    } else {
        p = ecm_stage1<Plan, Ops, 1>(m, {a24}, {x0})[0];
        g = gcd(p.z, n);
        if (g != 1) return g;
    }

    return ecm_stage2<Plan, Ops, careful>(m, a24, p);
}

// Precondition as for ecm_stages.  Runs the curve `start` and returns a
// divisor d of n, 1 < d < n, or 1 when the curve found nothing (or could
// not separate what it found).  A fast run that finds every factor at
// once is followed by a careful one, which usually separates them.
template <typename Plan, typename Ops>
std::uint64_t ecm_curve(const montgomery& m, const curve_start& start) {
    const std::uint64_t n = m.n;
    if (start.g != 1) return start.g == n ? 1 : start.g;
    const std::uint64_t g = ecm_stages<Plan, Ops>(m, start.a24, start.x);
    if (g != n) return g;
    return ecm_stages<Plan, Ops, true>(m, start.a24, start.x);
}

// Preconditions as for ecm_stages.  Runs the curves s0 and s1, their
// stages 1 in lockstep (ladder), and returns what ecm_curve returns for
// s0, or when that is 1 what it returns for s1: the same divisor as the two
// run one after the other.  When s0 finds a factor, s1's stage 1 was done
// for nothing, but that costs less than lockstep saves: over balanced
// products of 63 bits, about 15% less time in all.
template <typename Plan, typename Ops>
std::uint64_t ecm_curve_pair(const montgomery& m, const curve_start& s0, const curve_start& s1) {
    const std::uint64_t n = m.n;
    if (s0.g != 1 || s1.g != 1) {  // rare: no lockstep
        const std::uint64_t d = ecm_curve<Plan, Ops>(m, s0);
        return d != 1 ? d : ecm_curve<Plan, Ops>(m, s1);
    }
    const std::array<xz_point, 2> p = ecm_stage1<Plan, Ops, 2>(m, {s0.a24, s1.a24}, {s0.x, s1.x});
    for (int c = 0; c < 2; ++c) {
        const curve_start& s = c == 0 ? s0 : s1;
        std::uint64_t g = gcd(p[c].z, n);
        if (g == 1) g = ecm_stage2<Plan, Ops>(m, s.a24, p[c]);
        if (g == n) g = ecm_stages<Plan, Ops, true>(m, s.a24, s.x);
        if (g != 1) return g;
    }
    return 1;
}

// Whether the curves of an arithmetic go in pairs (ecm_curve_pair) after
// the first.  Lockstep pays where a product's chain is longest: in exact
// arithmetic (n >= 2^62), whose every product and sum ends in a
// conditional correction.  Measured on balanced products (bench/methods'
// sets, in memory): 63 bits 8% faster in pairs; 46 to 62 bits, in lazy
// arithmetic, within 2% either way.  The first curve runs alone even
// then, since pairs from the start cost uniform numbers 6% and balanced
// products of 40 bits 12%: a curve that succeeds at once wastes its
// partner's stage 1, and at those sizes the first curves often succeed.
template <typename Ops>
inline constexpr bool curves_in_pairs = std::is_same_v<Ops, exact_ops>;

// Precondition: n odd composite, no prime factor below 7, below the limit
// of Ops.  Returns a divisor d of n with 1 < d < n.  Tries `curves` curves
// of n's own sequence (curve_seed) and then falls back on Pollard's rho,
// which always succeeds, so every n terminates whatever the curves do.
// With a plan First, the sequence's first curve runs with its (smaller)
// bounds before the others.
template <typename Plan, typename Ops, typename First = void>
std::uint64_t ecm_split(std::uint64_t n, int curves) {
    const montgomery m = mont_setup(n);
    const std::uint64_t seed = curve_seed(n);
    int k = 0;
    if constexpr (!std::is_void_v<First>) {
        const std::uint64_t d = ecm_curve<First, Ops>(m, nth_curve(m, seed, k++));
        if (d != 1) return d;
    }
    const int end = k + curves;
    if constexpr (curves_in_pairs<Ops>) {
        for (const int alone = k + 1; k < alone && k < end; ++k) {
            const std::uint64_t d = ecm_curve<Plan, Ops>(m, nth_curve(m, seed, k));
            if (d != 1) return d;
        }
        for (; k + 2 <= end; k += 2) {
            const std::uint64_t d =
                ecm_curve_pair<Plan, Ops>(m, nth_curve(m, seed, k), nth_curve(m, seed, k + 1));
            if (d != 1) return d;
        }
    }
    for (; k < end; ++k) {
        const std::uint64_t d = ecm_curve<Plan, Ops>(m, nth_curve(m, seed, k));
        if (d != 1) return d;
    }
    return pollard_brent<Ops>(n);
}

}  // namespace fenjie
