// The elliptic-curve method in two-word arithmetic (ecm.hpp).
#include "two_word/ecm.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "contract.hpp"
#include "two_word/pair_plan.hpp"
#include "two_word/prime_sieve.hpp"

namespace fenjie::two_word {
namespace {

struct point {
    u128 x, z;
};

// The arithmetic the curves run in once they are set up: montgomery2's
// exact forms, or its lazy ones (every value below 2n, no product's
// last subtraction) where n < 2^126 lets them.  A lazy value is
// congruent modulo n to the exact one, so every gcd with n is the same
// (a value n stands for 0, and gcd(n, n) = gcd(0, n) = n).
struct exact_forms {
    const montgomery2& m;
    u128 mul(u128 a, u128 b) const { return m.mul(a, b); }
    u128 square(u128 a) const { return m.square(a); }
    u128 add(u128 a, u128 b) const { return m.add(a, b); }
    u128 sub(u128 a, u128 b) const { return m.sub(a, b); }
    u128 reduce(u128 a) const { return a; }
};
struct lazy_forms {
    const montgomery2& m;
    u128 mul(u128 a, u128 b) const { return m.mul_lazy(a, b); }
    u128 square(u128 a) const { return m.mul_lazy(a, a); }
    u128 add(u128 a, u128 b) const { return m.add_lazy(a, b); }
    u128 sub(u128 a, u128 b) const { return m.sub_lazy(a, b); }
    u128 reduce(u128 a) const { return m.reduce(a); }
};

// 2P, with a24 = (A + 2) / 4: X = (x+z)^2 (x-z)^2, Z = 4xz ((x-z)^2 + a24 4xz).
template <typename Forms>
point dbl(const Forms& m, point p, u128 a24) {
    const u128 s = m.square(m.add(p.x, p.z));
    const u128 t = m.square(m.sub(p.x, p.z));
    const u128 e = m.sub(s, t);
    return {m.mul(s, t), m.mul(e, m.add(t, m.mul(a24, e)))};
}

// P + Q given D = P - Q: X = zD (u + v)^2, Z = xD (u - v)^2 with
// u = (xP - zP)(xQ + zQ), v = (xP + zP)(xQ - zQ).
template <typename Forms>
point add(const Forms& m, point p, point q, point d) {
    const u128 u = m.mul(m.sub(p.x, p.z), m.add(q.x, q.z));
    const u128 v = m.mul(m.add(p.x, p.z), m.sub(q.x, q.z));
    return {m.mul(d.z, m.square(m.add(u, v))), m.mul(d.x, m.square(m.sub(u, v)))};
}

// kP, k >= 1, by Montgomery's ladder (the pair kP, (k+1)P, difference P).
template <typename Forms>
point multiply(const Forms& m, point p, u64 k, u128 a24) {
    if (k == 1) return p;
    point r0 = p, r1 = dbl(m, p, a24);
    for (int i = static_cast<int>(std::bit_width(k)) - 2; i >= 0; --i) {
        if (((k >> i) & 1) != 0) {
            r0 = add(m, r1, r0, p);
            r1 = dbl(m, r1, a24);
        } else {
            r1 = add(m, r1, r0, p);
            r0 = dbl(m, r0, a24);
        }
    }
    return r0;
}

// A proper divisor of n from a value v: gcd(v, n) when it is one, else 0.
// v is in the Montgomery form, which multiplies it by the unit R: the
// same gcd.
u128 proper(const montgomery2& m, u128 v) {
    const u128 g = gcd(v, m.modulus());
    return g != 1 && g != m.modulus() ? g : 0;
}

// The most babies of stage 2: the j < 2310 / 2 prime to 2310, phi(2310) / 2.
constexpr std::size_t most_babies = 240;
// The giants of stage 2 scaled by one inverse, at most, the first chunk
// with the babies: so that the settings up to B1 = 2500 scale all of
// stage 2's points by one inverse, for about 3.5 KB more stack than 64
// giants took (build-bench/bench/curves_wide 26 3000 150 250 re-measures).
constexpr std::size_t giant_chunk = 128;
// The points of stage 2 at once: the babies, then one chunk of giants.
constexpr std::size_t most_points = most_babies + giant_chunk;

// Scales xs[i] : zs[i], i < count, to Z = 1 (xs[i] / zs[i] into xs[i]) by
// one inverse, Montgomery's trick: the running products of the Z in
// running, the inverse of them all, then from the last back, each
// inverse as that of all times the running product before it.  False,
// with xs unchanged, when the product of the Z is not invertible.
template <typename Forms>
bool scale(const Forms& f, const montgomery2& m, u128* xs, const u128* zs, std::size_t count,
           u128* running) {
    u128 acc = m.one();
    for (std::size_t i = 0; i < count; ++i) {
        acc = f.mul(acc, zs[i]);
        running[i] = acc;
    }
    u128 all_inverse = 0, divisor = 0;
    if (!m.inverse(f.reduce(acc), &all_inverse, &divisor)) return false;
    for (std::size_t i = count; i-- > 0;) {
        const u128 zi = i > 0 ? f.mul(all_inverse, running[i - 1]) : all_inverse;
        all_inverse = f.mul(all_inverse, zs[i]);
        xs[i] = f.mul(xs[i], zi);
    }
    return true;
}

// The product of zs[i], i < count, as scale forms it; a proper divisor
// of n from it, n when it is 0 modulo n, 1 when it is invertible.
template <typename Forms>
u128 gcd_of_product(const Forms& f, const montgomery2& m, const u128* zs, std::size_t count) {
    u128 acc = m.one();
    for (std::size_t i = 0; i < count; ++i) acc = f.mul(acc, zs[i]);
    return gcd(acc, m.modulus());
}

// The settings, from small factors up; each B2 = 100 B1 (stage 2 then costs
// about half what stage 1 does: about 16 products per unit of B1 for the
// ladders, 1 per pair of stage 2, a pair for about every 14 numbers).  Each
// B1 is near the least expected time for a factor of aim_bits, measured by
// build-bench/bench/curves_wide (on a Zen 3 core: 0.73 ms for 32 bits at
// B1 = 250 to 400, 3.9 ms for 40 bits at 600 to 1000, 16 ms for 48 bits at
// 1000 to 4000, about flat; for 64 bits 119 ms at 5000 and 123 ms at 8000,
// against 163 ms at 14000); the curves before the next setting are about
// those GMP-ECM's tables give for such a factor.
constexpr ecm_setting settings[] = {
    {150, 15000, 210, 8, 26},     {400, 40000, 210, 16, 32},    {1000, 100000, 210, 24, 40},
    {2500, 250000, 2310, 40, 48}, {6000, 600000, 2310, 70, 56}, {8000, 800000, 2310, 120, 64},
};
static_assert(800000 < sieve_limit);
static_assert(std::all_of(std::begin(settings), std::end(settings),
                          [](const ecm_setting& s) { return s.d / 2 <= s.b1; }),
              "the primes just above B1 are k D - j with k >= 1");

// How many curves the last setting runs in all before giving up: enough
// that a factor of 64 bits escapes them with probability well below
// 10^-9 (each curve finds one with probability about 1 in 120).
constexpr int last_setting_cap = 3000;

// The two stages of a curve set up, from its point p of Z = 1 and a24, in
// the forms f of the montgomery2 m (values below n, or below 2n).
template <typename Forms>
u128 stages(const Forms& f, const montgomery2& m, point p, u128 a24, const ecm_setting& s) {
    // Every q tested is at most B2.
    const prime_sieve primes = prime_sieve::below(s.b2 + 1);
    // Stage 1: every prime power up to B1.
    {
        u64 q = 1;
        while (q * 2 <= s.b1) q *= 2;
        for (u64 t = q; t > 1; t /= 2) p = dbl(f, p, a24);
    }
    for (std::uint32_t r = 3; r <= s.b1; r += 2) {
        if (!primes.is_prime(r)) continue;
        u64 q = r;
        while (q * r <= s.b1) q *= r;
        p = multiply(f, p, q, a24);
    }
    // Stage 1 found a factor when gcd(Z, n) is neither 1 nor n: tested
    // below, with the babies' Z, of which P's is the first.

    // Stage 2.  Babies: jP for odd j < D/2 prime to D, at xs[0, babies),
    // then giants in chunks at xs[babies, babies + giant_chunk).
    const std::uint32_t d = s.d;
    u128 xs[most_points], zs[most_points], running[most_points];
    std::uint32_t baby_j[most_babies];
    std::size_t babies = 0;
    {
        const point p2 = dbl(f, p, a24);
        point previous = p, current = p;  // (j - 2) P and j P, from j = 1
        for (std::uint32_t j = 1; j < d / 2; j += 2) {
            if (j > 1) {
                const point next = j == 3 ? add(f, p2, p, p) : add(f, current, p2, previous);
                previous = current;
                current = next;
            }
            if (j % 3 == 0 || j % 5 == 0 || j % 7 == 0 || (d == 2310 && j % 11 == 0)) continue;
            xs[babies] = current.x;
            zs[babies] = current.z;
            baby_j[babies] = j;
            ++babies;
        }
    }
    u128* const giant_x = xs + babies;
    u128* const giant_z = zs + babies;
    // Giants: kG with G = D P, for k from round(B1 / D) to round(B2 / D);
    // each pair (k, j) whose kD - j or kD + j is a prime in (B1, B2]
    // multiplies acc by x_k - x_j, the giant scaled to Z = 1 as the babies
    // are, which is 0 mod p exactly when kG = +-jP mod p, that is when
    // (kD -+ j) P is the zero mod p.  The giants are scaled a chunk at a
    // time by one inverse (the same trick), the first chunk with the
    // babies: about five products and a share of an inverse each, for one
    // product saved at each of the twenty or so pairs a giant makes.
    const u64 k0 = (s.b1 + d / 2) / d, k1 = (s.b2 + d / 2) / d;
    const point g = multiply(f, p, d, a24);
    // (k0 - 1) G and k0 G; from k0 = 1 the first is never used.
    point before = g, giant = g;
    if (k0 > 1) {
        before = multiply(f, g, k0 - 1, a24);
        giant = multiply(f, g, k0, a24);
    }
    if (k0 > k1) {
        // No giants: only stage 1's gcd and the babies' scaling can find a
        // divisor, the first of them not 1.
        u128 gd = gcd(p.z, m.modulus());
        if (gd == 1) gd = gcd_of_product(f, m, zs, babies);
        return gd != 1 && gd != m.modulus() ? gd : 0;
    }
    // The pairs planned once for the settings run most (pair_plan.hpp),
    // which saves gathering them at every giant of every curve
    // (build-bench/bench/curves_wide 26 3000 150 250 re-measures it).
    const pair_plan* const plan = planned_pairs(s);
    FENJIE_EXPECTS(plan == nullptr || (plan->k0 == k0 && plan->giants == k1 - k0 + 1 &&
                                       plan->b1 == s.b1 && plan->b2 == s.b2));
    u128 accs[2] = {m.one(), m.one()};
    std::uint16_t wanted[most_babies];
    for (u64 first = k0; first <= k1; first += giant_chunk) {
        const std::size_t giants =
            k1 - first + 1 < giant_chunk ? static_cast<std::size_t>(k1 - first + 1) : giant_chunk;
        for (std::size_t i = 0; i < giants; ++i) {
            giant_x[i] = giant.x;
            giant_z[i] = giant.z;
            // (k + 1) G = kG + G, difference (k - 1) G; from k = 1, 2G by doubling.
            const point next = first + i == 1 ? dbl(f, giant, a24) : add(f, giant, g, before);
            before = giant;
            giant = next;
        }
        if (first == k0) {
            // The babies and the first giants by one inverse.  Should it
            // fail, the answer is the first of the stage 1 gcd, the babies'
            // and these giants' that is not 1 (one is: a prime dividing n
            // and the product of all divides one of the parts), each a
            // divisor unless it is n.
            if (!scale(f, m, xs, zs, babies + giants, running)) {
                u128 gd = gcd(p.z, m.modulus());
                if (gd == 1) gd = gcd_of_product(f, m, zs, babies);
                if (gd == 1) gd = gcd_of_product(f, m, giant_z, giants);
                FENJIE_EXPECTS(gd != 1);
                return gd != m.modulus() ? gd : 0;
            }
        } else if (!scale(f, m, giant_x, giant_z, giants, running)) {
            // A Z of 0 modulo some p | n makes the inverse fail with that
            // factor in the gcd.
            const u128 gd = gcd_of_product(f, m, giant_z, giants);
            return gd != m.modulus() ? gd : 0;
        }
        for (std::size_t i = 0; i < giants; ++i) {
            if (plan != nullptr) {
                // The same babies in the same order as gathered below.
                const std::size_t k = static_cast<std::size_t>(first - k0) + i;
                const std::uint8_t* const wanted_here = plan->baby + plan->start[k];
                const std::size_t count = plan->start[k + 1] - plan->start[k];
                for (std::size_t w = 0; w < count; ++w)
                    accs[w & 1] = f.mul(accs[w & 1], f.sub(giant_x[i], xs[wanted_here[w]]));
                continue;
            }
            // kD -+ j are odd (D is even, j odd).  The babies this giant
            // pairs with, gathered first without a branch (each is a prime
            // test, as good as random: as a branch around each product it
            // was mispredicted a third of the time), then their products.
            const u64 center = (first + i) * d;
            std::size_t count = 0;
            for (std::size_t j = 0; j < babies; ++j) {
                const u64 lo_q = center - baby_j[j], hi_q = center + baby_j[j];
                const bool lo_in = lo_q > s.b1 && lo_q <= s.b2;
                const bool hi_in = hi_q > s.b1 && hi_q <= s.b2;
                const unsigned take =
                    (static_cast<unsigned>(lo_in) &
                     static_cast<unsigned>(
                         primes.is_odd_prime(static_cast<std::uint32_t>(lo_in ? lo_q : 1)))) |
                    (static_cast<unsigned>(hi_in) &
                     static_cast<unsigned>(
                         primes.is_odd_prime(static_cast<std::uint32_t>(hi_in ? hi_q : 1))));
                wanted[count] = static_cast<std::uint16_t>(j);
                count += take;
            }
            // Into two products by turns: each product waits for the one
            // before it in its chain, and two chains overlap.
            for (std::size_t w = 0; w < count; ++w)
                accs[w & 1] = f.mul(accs[w & 1], f.sub(giant_x[i], xs[wanted[w]]));
        }
    }
    return proper(m, f.mul(accs[0], accs[1]));
}

}  // namespace

u128 ecm_curve2(const montgomery2& m, std::uint64_t sigma, const ecm_setting& s) {
    FENJIE_EXPECTS(sigma >= 6 && s.b2 < sieve_limit && (s.d == 210 || s.d == 2310));
    FENJIE_EXPECTS(s.d / 2 <= s.b1);  // every q in (B1, B2] is k D +- j with k >= 1
    // Suyama's curve: u = sigma^2 - 5, v = 4 sigma, start x0 = u^3 / v^3,
    // a24 = (v - u)^3 (3u + v) / (16 u^3 v); one inverse for both, of
    // 16 u^3 v^4.
    const u128 sg = m.to(sigma);
    const u128 u = m.sub(m.square(sg), m.to(5));
    const u128 v = m.mul(m.to(4), sg);
    const u128 u3 = m.mul(m.square(u), u), v3 = m.mul(m.square(v), v);
    const u128 sixteen = m.to(16);
    const u128 den = m.mul(m.mul(sixteen, u3), m.mul(v3, v));
    u128 inv = 0, divisor = 0;
    if (!m.inverse(den, &inv, &divisor)) return divisor != m.modulus() ? divisor : 0;
    const u128 vu = m.sub(v, u);
    const u128 a24 =
        m.mul(m.mul(m.mul(m.square(vu), vu), m.add(m.add(u, u), m.add(u, v))), m.mul(v3, inv));
    const u128 x0 = m.mul(m.mul(m.mul(sixteen, u3), m.mul(u3, v)), inv);

    const point p = {x0, m.one()};
    // The lazy forms below 2^126: 128-bit uniform numbers, whose rests the
    // curves hunt small factors in (bench/wide_each_gp uniform128).
    return m.lazy() ? stages(lazy_forms{m}, m, p, a24, s) : stages(exact_forms{m}, m, p, a24, s);
}

u128 ecm_split2(const montgomery2& m, int above_aim, int most_aim) {
    const int bits = (bit_width(m.modulus()) + 1) / 2;  // of sqrt(n), rounded up
    const int aim = most_aim < bits ? most_aim : bits;
    // Each setting's curves start from a sigma of their own, so that a
    // setting runs the same curves whichever call reaches it.
    std::uint64_t sigma = 6;
    for (const ecm_setting& s : settings) {
        const std::uint64_t first = sigma;
        sigma += static_cast<std::uint64_t>(last_setting_cap);
        if (s.aim_bits <= above_aim) continue;
        const bool last = s.aim_bits >= aim || &s == &settings[std::size(settings) - 1];
        // The last setting for n runs to the cap, unless most_aim stopped
        // it short of the one n needs.
        const int curves = last && aim == bits ? last_setting_cap : s.curves;
        for (int c = 0; c < curves; ++c)
            if (const u128 d = ecm_curve2(m, first + static_cast<std::uint64_t>(c), s); d != 0)
                return d;
        if (last) break;
    }
    return 0;
}

}  // namespace fenjie::two_word
