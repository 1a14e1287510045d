// The curve sequences the benchmark tools study: the engine's own (chosen
// by n) and the fixed order the engine used before, kept here so that the
// adversary tool can show what that order allowed.
//
// The engine's run the setting split() (src/engine/split/split.cpp) runs
// on the portable path for a rest of n's size (portable_setting): for 54
// to 64 bits one curve with bounds (50, 2500), then the curves of the
// size's setting, (150, 10000) from 61 bits.  So does a batch.  A number
// alone, where the processor has the lanes, runs no cheap curve: in the
// IFMA lanes its sequence starts with two of the table's curves, all with
// the size's setting; in the AVX2 lanes it runs the curves of
// avx2_alone_curves.  The fixed order ran the 63-bit setting on every size.
#pragma once

#include <bit>
#include <cstdint>

#include "ecm/ecm.hpp"
#include "ecm/generated/torsion_curves.hpp"
#include "split/split.hpp"

namespace fenjie::bench {

inline constexpr const ecm_plan& cheap_plan = plan_for<50, 2500>;
inline constexpr const ecm_plan& plan_63 = plan_for<150, 10000>;

// Suyama's curves (H. Suyama, 1985), which the fixed order used and the
// engine no longer does: for sigma >= 6, u = sigma^2 - 5, v = 4 sigma,
// their group orders are all divisible by 12.
// The curve sigma >= 6: a24 = (v-u)^3 (3u+v) / (16 u^3 v) and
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
    return start_from_fractions({num, den, u3, v3}, m);
}

// Which sequence: the engine's (split's and a batch's), the engine's for a
// number alone in the IFMA lanes, in the AVX2 lanes, or the fixed one.
enum class sequence { engine, alone, alone_avx2, fixed };

// The curves sequence s runs on n (not the fixed order): its first
// first_count with plan `first`, the rest with `plan`, from a walk whose
// first table_curves come from the table.  split()'s for n's size (the
// cheap curve first), without its cheap curve for a number alone in the
// IFMA lanes, and avx2_alone_curves' in the AVX2 lanes.
inline alone_curves curves_of(sequence s, std::uint64_t n) {
    const int bits = static_cast<int>(std::bit_width(n));
    if (s == sequence::alone_avx2) return avx2_alone_curves(bits < 53 ? 53 : bits);
    const ecm_setting e = portable_setting(bits < 35 ? 35 : bits);  // its sizes
    if (s == sequence::alone) return {nullptr, 0, e.plan, table_curves_for(nullptr)};
    return {e.first, e.first != nullptr ? 1 : 0, e.plan, table_curves_for(e.first)};
}

// The plan of curve k of sequence s on n: the fixed order's cheap curve
// first and the 63-bit setting after it.
inline const ecm_plan& plan_of_curve(sequence s, std::uint64_t n, int k) {
    if (s == sequence::fixed) return k == 0 ? cheap_plan : plan_63;
    const alone_curves c = curves_of(s, n);
    return k < c.first_count ? *c.first : *c.plan;
}

// Curve k >= 0 of the sequence for n (m = its arithmetic); curve 0 is the
// cheap one, but for a number alone.  The fixed order: the table's last
// curve (cheap), Suyama's sigma = 11, the table in order, then sigma = 6,
// 7, ... without 11.
inline curve_start curve_of(sequence s, const montgomery& m, std::uint64_t n, int k) {
    if (s != sequence::fixed) return nth_curve(m, curve_seed(n), k, curves_of(s, n).table_curves);
    if (k == 0) return table_start(m, torsion_curves[torsion_curve_count - 1]);
    if (k == 1) return suyama_start(m, 11);
    if (k - 2 < torsion_curve_count) return table_start(m, torsion_curves[k - 2]);
    const std::uint64_t sigma = static_cast<std::uint64_t>(k - 2 - torsion_curve_count) + 6;
    return suyama_start(m, sigma < 11 ? sigma : sigma + 1);
}

// Whether curve k of the sequence for n finds the prime p (p | n, or any
// prime when asked of the fixed order, which does not depend on n): the
// curve run modulo p alone reaches the zero point, so its gcd is p.
inline bool finds(sequence s, std::uint64_t n, std::uint64_t p, int k) {
    const montgomery m = mont_setup(p);
    const curve_start c = curve_of(s, m, n, k);
    if (c.g != 1) return c.g == p;
    return ecm_stages<exact_ops>(m, plan_of_curve(s, n, k), c.a24, c.x) == p;
}

// The number of curves the engine runs on the rest n, counting the
// cheap one where it runs, before one splits n: at most `limit` (then the
// engine would go on with more curves, and after 400 with rho).  With the
// fixed order and separate = false, as that engine did: a curve that finds
// both factors at once counts as failed.
inline int curves_needed(sequence s, std::uint64_t n, int limit, bool separate) {
    const montgomery m = mont_setup(n);
    // The engine's, as split() or a number alone walks it.
    curve_sequence walk(m, curve_seed(n), s != sequence::fixed ? curves_of(s, n).table_curves : 1);
    for (int k = 0; k < limit; ++k) {
        const curve_start c = s != sequence::fixed ? walk.next() : curve_of(s, m, n, k);
        const ecm_plan& plan = plan_of_curve(s, n, k);
        std::uint64_t d = 1;
        if (!separate) {
            d = c.g == n ? 1 : c.g;
            if (c.g == 1) {
                d = ecm_stages<exact_ops>(m, plan, c.a24, c.x);
                if (d == n) d = 1;
            }
        } else {
            d = ecm_curve<exact_ops>(m, plan, c);
        }
        if (d != 1) return k + 1;
    }
    return limit;
}

}  // namespace fenjie::bench
