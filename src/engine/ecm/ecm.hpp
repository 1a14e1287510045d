// Lenstra's elliptic-curve method on Montgomery curves, in Montgomery
// arithmetic: the curves of one number, one after another, each through
// its two stages.
//
// A Montgomery curve B y^2 = x^3 + A x^2 + x is used through the
// x-coordinate alone, as a projective pair (X : Z) (ecm/curve_arithmetic.hpp).
// Modulo a prime p | n the curve's points form a group of some order near
// p; if that order is built from primes up to B1 and at most one more
// prime up to B2, then multiplying a point by every prime power up to B1
// (stage 1, ecm/stage1.hpp) and then by each prime up to B2 (stage 2,
// ecm/stage2.hpp) reaches the group's zero, whose Z is 0 mod p, and
// gcd(Z, n) reveals p.  Each curve gives an independent order, so the
// method tries curve after curve (ecm/curves.hpp says which), with bounds
// that ecm/plan.hpp turns into tables.
//
// Everything after the curve's set-up is written over an arithmetic Ops:
// exact_ops for any n, lazy_ops for n < 2^60, which drops every conditional
// correction, or half_lazy_ops for n < 2^62, which drops those of the
// products (arithmetic/montgomery.hpp).  Every test a curve makes is a gcd
// with n, which sees only residues, so all three give the same answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "arithmetic/gcd.hpp"
#include "arithmetic/montgomery.hpp"
#include "ecm/curve_arithmetic.hpp"
#include "ecm/curves.hpp"
#include "ecm/plan.hpp"
#include "ecm/stage1.hpp"
#include "ecm/stage2.hpp"
#include "split/pollard_rho.hpp"

namespace fenjie {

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
template <typename Ops, bool careful = false>
std::uint64_t ecm_stages(const montgomery& m, const ecm_plan& plan, std::uint64_t a24,
                         std::uint64_t x0, pair_product_fn pairs = nullptr) {
    FENJIE_EXPECTS(serves<Ops>(m.n));
    // Every gcd is taken of a value of the arithmetic as it stands: any
    // value congruent to a residue has the same gcd with n.
    const std::uint64_t n = m.n;
    xz_point p{};
    if constexpr (careful) {
        const careful_stage1 s = ecm_stage1_careful<Ops>(m, plan, a24, x0);
        if (s.found) return s.d;
        p = s.p;
    } else {
        p = ecm_stage1<Ops, 1>(m, plan, {a24}, {x0})[0];
        const std::uint64_t g = gcd(p.z, n);
        if (g != 1) return g;
    }

    return ecm_stage2<Ops, careful>(m, plan, a24, p, pairs);
}

// Precondition as for ecm_stages.  Runs the curve `start` and returns a
// divisor d of n, 1 < d < n, or 1 when the curve found nothing (or could
// not separate what it found).  A fast run that finds every factor at
// once is followed by a careful one, which usually separates them.
template <typename Ops>
std::uint64_t ecm_curve(const montgomery& m, const ecm_plan& plan, const curve_start& start,
                        pair_product_fn pairs = nullptr) {
    const std::uint64_t n = m.n;
    if (start.g != 1) return start.g == n ? 1 : start.g;
    const std::uint64_t g = ecm_stages<Ops>(m, plan, start.a24, start.x, pairs);
    if (g != n) return g;
    return ecm_stages<Ops, true>(m, plan, start.a24, start.x);
}

// Preconditions as for ecm_stages.  Runs the curves s0 and s1, both stages
// in lockstep (ladder, ecm_stage2_lockstep), and returns what ecm_curve
// returns for s0, or when that is 1 what it returns for s1: the same
// divisor as the two run one after the other.  When s0 finds a factor,
// s1's stages were done for nothing, but that costs less than lockstep
// saves (ecm_try).
template <typename Ops>
std::uint64_t ecm_curve_pair(const montgomery& m, const ecm_plan& plan, const curve_start& s0,
                             const curve_start& s1, pair_product_fn pairs = nullptr) {
    const std::uint64_t n = m.n;
    if (s0.g != 1 || s1.g != 1) {  // rare: no lockstep
        const std::uint64_t d = ecm_curve<Ops>(m, plan, s0, pairs);
        return d != 1 ? d : ecm_curve<Ops>(m, plan, s1, pairs);
    }
    const std::array<std::uint64_t, 2> a24 = {s0.a24, s1.a24};
    const std::array<xz_point, 2> p = ecm_stage1<Ops, 2>(m, plan, a24, {s0.x, s1.x});
    std::array<std::uint64_t, 2> g = {gcd(p[0].z, n), gcd(p[1].z, n)};
    if (g[0] == 1 && g[1] == 1)
        g = ecm_stage2_lockstep<Ops, 2>(m, plan, a24, p, pairs);
    else
        for (std::size_t c = 0; c < 2; ++c)
            if (g[c] == 1) g[c] = ecm_stage2<Ops>(m, plan, a24[c], p[c], pairs);
    for (std::size_t c = 0; c < 2; ++c) {
        const curve_start& s = c == 0 ? s0 : s1;
        if (g[c] == n) g[c] = ecm_stages<Ops, true>(m, plan, s.a24, s.x);
        if (g[c] != 1) return g[c];
    }
    return 1;
}

// Precondition: n = m.n odd composite, no prime factor below 7, below the
// limit of Ops; `sequence` n's curves (curve_sequence), none taken yet.
// Tries `curves` curves of the sequence and returns a divisor d of n with
// 1 < d < n, or 1 when none of them found one.  With a plan `first`, the
// sequence's first curve runs with its (smaller) bounds before the others,
// which makes curves + 1 in all.
template <typename Ops>
std::uint64_t ecm_try(const montgomery& m, curve_sequence& sequence, const ecm_plan& plan,
                      int curves, const ecm_plan* first, pair_product_fn pairs = nullptr) {
    FENJIE_EXPECTS(serves<Ops>(m.n) && curves >= 0);
    int k = 0;
    if (first != nullptr) {
        const std::uint64_t d = ecm_curve<Ops>(m, *first, sequence.next(), pairs);
        if (d != 1) return d;
        ++k;
    }
    const int end = k + curves;
    // The curves after the first go in pairs (ecm_curve_pair): one curve's
    // chains of products are too short to keep the multiplier busy, two
    // side by side come near, in every arithmetic (bench/lanes, one number
    // at a time, on balanced products of 54 to 63 bits; FENJIE_CPU=generic
    // for the sizes below).  The first curve runs alone, since pairs from
    // the start cost more on uniform numbers and on smaller products
    // (bench/engine_bench): a curve that succeeds at once wastes its
    // partner, and the first curves often succeed.
    if (k < end) {
        const std::uint64_t d = ecm_curve<Ops>(m, plan, sequence.next(), pairs);
        if (d != 1) return d;
        ++k;
    }
    for (; k + 2 <= end; k += 2) {
        curve_start s[2];
        sequence.next(s, 2);  // the pair's starts from one inverse
        const std::uint64_t d = ecm_curve_pair<Ops>(m, plan, s[0], s[1], pairs);
        if (d != 1) return d;
    }
    for (; k < end; ++k) {
        const std::uint64_t d = ecm_curve<Ops>(m, plan, sequence.next(), pairs);
        if (d != 1) return d;
    }
    return 1;
}

// How many of n's first curves come from the table (curve_sequence): one
// where a cheap first curve comes first, else two (ecm/curves.hpp says
// why).
inline int table_curves_for(const ecm_plan* first) { return first == nullptr ? 2 : 1; }

// Precondition: n odd composite, no prime factor below 7, below the limit
// of Ops.  Returns a divisor d of n with 1 < d < n.  Tries `curves` curves
// of n's own sequence (curve_sequence, ecm_try) and then falls back on
// Pollard's rho, which always succeeds, so every n terminates whatever the
// curves do.
template <typename Ops>
std::uint64_t ecm_split(std::uint64_t n, const ecm_plan& plan, int curves,
                        const ecm_plan* first = nullptr, pair_product_fn pairs = nullptr) {
    const montgomery m = mont_setup(n);
    curve_sequence sequence(m, curve_seed(n), table_curves_for(first));
    const std::uint64_t d = ecm_try<Ops>(m, sequence, plan, curves, first, pairs);
    return d != 1 ? d : pollard_brent<Ops>(n);
}

}  // namespace fenjie
