// Curves from 2^52 in one register of the AVX2 lanes and, beside it, in
// scalar words: a round of four curves in the vector unit and S more in the
// processor's integer multipliers, in one stream of instructions, so that
// each unit works while the other waits.  For a number alone, whose round
// of four lanes (lanes/avx2/ecm63.hpp) leaves the integer multipliers idle
// and waits on the latency of its own products.
//
// A scalar lane computes as lazy_ops (arithmetic/montgomery.hpp) does, and
// a vector lane as lazy63 (lanes/avx2/arithmetic63.hpp), which mirrors
// lazy_ops bit for bit: every lane's every value is the scalar curve's own,
// so that these curves find what ecm_curve<lazy_ops> finds, as the rounds
// of lanes/rounds63.hpp need.
#pragma once

#include <cstdint>

#include "arithmetic/choose.hpp"
#include "arithmetic/montgomery.hpp"
#include "ecm/plan.hpp"
#include "lanes/avx2/arithmetic63.hpp"
#include "lanes/avx2/stages.hpp"
#include "lanes/rounds63.hpp"

#if defined(FENJIE_AVX2_LANES)

namespace fenjie::avx2 {

#define FENJIE_LANE [[FENJIE_AVX2_INLINE]] static

// Four lanes in a register of 64-bit words (lanes 0 to 3) and S in scalar
// words (lanes 4 to 3 + S), as words<R> gives its lanes.
template <int S>
struct words_and_scalars {
    static_assert(S >= 1 && S <= 4);
    struct vec {
        __m256i r[1];
        std::uint64_t s[S];
    };
    using mask = std::uint32_t;  // bit i for lane i
    static constexpr int width = 4 + S;
    static constexpr mask all = (mask{1} << width) - 1;

    FENJIE_LANE vec load(const std::uint64_t* p) {
        vec v;
        v.r[0] = words<1>::load(p).r[0];
        for (int i = 0; i < S; ++i) v.s[i] = p[4 + i];
        return v;
    }
    FENJIE_LANE void store(std::uint64_t* p, vec v) {
        words<1>::store(p, {{v.r[0]}});
        for (int i = 0; i < S; ++i) p[4 + i] = v.s[i];
    }
    // Each lane of a where the bit of `take_b` is clear, of b where set; the
    // scalar lanes by masks, never by a branch on the ladder's bits.
    FENJIE_LANE vec select(mask take_b, vec a, vec b) {
        vec v;
        v.r[0] = words<1>::select(take_b & 15, {{a.r[0]}}, {{b.r[0]}}).r[0];
        for (int i = 0; i < S; ++i)
            v.s[i] = choose(0 - std::uint64_t{(take_b >> (4 + i)) & 1}, b.s[i], a.s[i]);
        return v;
    }
};

// The moduli: the register's, as lazy63 takes them, and each scalar lane's
// arithmetic.
template <int S>
struct mixed_modulus {
    modulus63<words<1>> v;
    const montgomery* s[S];
};

// lazy63 in the register and lazy_ops in the scalar lanes, n < 2^60.
template <typename L>
struct mixed_lazy63;
template <int S>
struct mixed_lazy63<words_and_scalars<S>> {
    static constexpr int modulus_bits = lazy_ops::modulus_bits;
    static_assert(lazy63<words<1>>::modulus_bits == modulus_bits);
    using L = words_and_scalars<S>;
    using vec = typename L::vec;
    using in_register = lazy63<words<1>>;
    using m_type = mixed_modulus<S>;

    FENJIE_LANE vec add(vec a, vec b, const m_type& m) {
        a.r[0] = in_register::add({{a.r[0]}}, {{b.r[0]}}, m.v).r[0];
        for (int i = 0; i < S; ++i) a.s[i] = lazy_ops::add(a.s[i], b.s[i], *m.s[i]);
        return a;
    }
    FENJIE_LANE vec sub(vec a, vec b, const m_type& m) {
        a.r[0] = in_register::sub({{a.r[0]}}, {{b.r[0]}}, m.v).r[0];
        for (int i = 0; i < S; ++i) a.s[i] = lazy_ops::sub(a.s[i], b.s[i], *m.s[i]);
        return a;
    }
    FENJIE_LANE vec mul(vec a, vec b, const m_type& m) {
        a.r[0] = in_register::mul({{a.r[0]}}, {{b.r[0]}}, m.v).r[0];
        for (int i = 0; i < S; ++i) a.s[i] = lazy_ops::mul(a.s[i], b.s[i], *m.s[i]);
        return a;
    }
    // A square is the product of a with itself, in both.
    FENJIE_LANE vec sqr(vec a, const m_type& m) {
        a.r[0] = in_register::sqr({{a.r[0]}}, m.v).r[0];
        for (int i = 0; i < S; ++i) a.s[i] = lazy_ops::mul(a.s[i], a.s[i], *m.s[i]);
        return a;
    }
    FENJIE_LANE vec reduce(vec a, const m_type& m) {
        a.r[0] = in_register::reduce({{a.r[0]}}, m.v).r[0];
        for (int i = 0; i < S; ++i) a.s[i] = lazy_ops::reduce(a.s[i], *m.s[i]);
        return a;
    }
};

#undef FENJIE_LANE

// Precondition: the processor has the lanes (processor_has()); each of the
// first 4 + S lanes' moduli below 2^60.  Both stages of the plan on the
// curves of those lanes, as run63_in runs them (lanes/avx2/ecm63.hpp);
// sets found[i] to the gcd with n[i] of everything lane i's curve tested.
template <int S>
[[FENJIE_AVX2]] void run_mixed63(const ecm_plan& plan, const curves63& c, std::uint64_t* found) {
    using L = words_and_scalars<S>;
    using arithmetic = mixed_lazy63<L>;
    for (int i = 0; i < L::width; ++i)
        FENJIE_EXPECTS(std::bit_width(c.n[i]) <= arithmetic::modulus_bits);
    mixed_modulus<S> m{load_modulus63<words<1>>(c.n, c.ninv), {}};
    for (int i = 0; i < S; ++i) m.s[i] = c.m[4 + i];
    std::uint64_t ones[L::width];
    for (int i = 0; i < L::width; ++i) ones[i] = c.m[i]->one;
    const stages::unit_curve<L, arithmetic, mixed_modulus<S>> curve{L::load(c.a24), L::load(c.x),
                                                                    m};
    const stages::point<L> p = stages::stage1<L>(plan, {curve.x, L::load(ones)}, curve);
    stages::point<L> pt[ecm_detail::points_most];
    stages::stage2_points<L>(plan, p, curve, pt);
    std::uint64_t all[L::width];
    L::store(all, arithmetic::reduce(stages::pairs_product<L, arithmetic>(plan, pt, m), m));
    for (int i = 0; i < L::width; ++i) FENJIE_EXPECTS(all[i] < c.n[i]);
    detail63::lane_gcds(all, c, L::width, found);
}

// The mixed width the engine runs (mixed63, lanes/avx2.hpp: one scalar
// lane, which beat two and three), compiled once (lanes/avx2/ecm63_mixed.cpp).
extern template void run_mixed63<mixed63 - 4>(const ecm_plan&, const curves63&, std::uint64_t*);

}  // namespace fenjie::avx2

#endif
