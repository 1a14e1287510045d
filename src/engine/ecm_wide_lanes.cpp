// The elliptic-curve method in the wide lanes (ecm_wide_lanes.hpp): the
// curve operations of curve_arithmetic.hpp and the stages of
// ecm_stage1.hpp and ecm_stage2.hpp, each lane modulo its own n.
#include "ecm_wide_lanes.hpp"

#include "ifma_wide.hpp"

#if defined(FENJIE_IFMA_LANES)

#include <optional>

#include "ecm_compiled.hpp"
#include "ecm_lanes.hpp"
#include "gcd.hpp"

namespace fenjie {
namespace {

template <typename L>
struct wide_point {
    typename L::vec x, z;
};

#define FENJIE_WIDE [[FENJIE_IFMA, gnu::always_inline]] inline

// Whether every lane of c is modulo the same number (a number alone).
bool one_modulus(const wide_curves& c, int width) {
    for (int i = 1; i < width; ++i)
        if (c.n[i] != c.n[0]) return false;
    return true;
}

// For the first `width` lanes, found[i] = gcd(v[i], n[i]).  Lanes modulo
// one number take one gcd of the product of their values, which is 1 when
// each is, as it nearly always is; only otherwise one gcd a lane.
void lane_gcds(const std::uint64_t* v, const wide_curves& c, int width, std::uint64_t* found) {
    if (one_modulus(c, width)) {
        const montgomery& m = *c.m[0];
        std::uint64_t product = m.one;
        for (int i = 0; i < width; ++i) product = mont_mul(product, v[i], m);
        if (gcd(product, m.n) == 1) {
            for (int i = 0; i < width; ++i) found[i] = 1;
            return;
        }
    }
    for (int i = 0; i < width; ++i) found[i] = gcd(v[i], c.n[i]);
}

// xdbl: 2P.  Three products and two squarings.
template <typename L, typename Ops>
FENJIE_WIDE wide_point<L> dbl(wide_point<L> p, typename L::vec a24,
                              const lanes::wide_modulus<L>& m) {
    using vec = typename L::vec;
    const vec s = Ops::add(p.x, p.z, m), t = Ops::sub(p.x, p.z, m);
    const vec s2 = Ops::sqr(s, m), t2 = Ops::sqr(t, m);
    const vec e = Ops::sub(s2, t2, m);
    return {Ops::mul(s2, t2, m), Ops::mul(e, Ops::add(t2, Ops::mul(a24, e, m), m), m)};
}

// xadd: P + Q given D = P - Q.  Four products and two squarings.
template <typename L, typename Ops>
FENJIE_WIDE wide_point<L> dadd(wide_point<L> p, wide_point<L> q, wide_point<L> d,
                               const lanes::wide_modulus<L>& m) {
    using vec = typename L::vec;
    const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
    const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
    const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
    return {Ops::mul(d.z, Ops::sqr(sum, m), m), Ops::mul(d.x, Ops::sqr(difference, m), m)};
}

// xadd_unit: the same with D = (dx : 1).
template <typename L, typename Ops>
FENJIE_WIDE wide_point<L> dadd_unit(wide_point<L> p, wide_point<L> q, typename L::vec dx,
                                    const lanes::wide_modulus<L>& m) {
    using vec = typename L::vec;
    const vec u = Ops::mul(Ops::sub(p.x, p.z, m), Ops::add(q.x, q.z, m), m);
    const vec v = Ops::mul(Ops::add(p.x, p.z, m), Ops::sub(q.x, q.z, m), m);
    const vec sum = Ops::add(u, v, m), difference = Ops::sub(u, v, m);
    return {Ops::sqr(sum, m), Ops::mul(dx, Ops::sqr(difference, m), m)};
}

template <typename L>
FENJIE_WIDE void cswap(wide_point<L>& a, wide_point<L>& b, typename L::mask swap) {
    const wide_point<L> a0 = a;
    a = {L::select(swap, a.x, b.x), L::select(swap, a.z, b.z)};
    b = {L::select(swap, b.x, a0.x), L::select(swap, b.z, a0.z)};
}

// Stage 1: (x : 1) times the plan's k by the ladder of curve_arithmetic.hpp
// (the same bits, the same swaps), then doubled `twos` times.
template <typename L, typename Ops>
FENJIE_WIDE wide_point<L> stage1(const ecm_plan& plan, typename L::vec x, typename L::vec a24,
                                 typename L::vec one, const lanes::wide_modulus<L>& m) {
    wide_point<L> r0{x, one};
    wide_point<L> r1 = dbl<L, Ops>(r0, a24, m);
    typename L::mask swapped = 0;  // all lanes' bits set while the pair is held swapped
    int left = plan.bits - 1;
    for (int w = (left - 1) >> 6; left > 0; --w) {
        const int count = left - 64 * w;
        std::uint64_t word = count == 64 ? plan.k[w] : plan.k[w] << (64 - count);
        left -= count;
        for (int i = 0; i < count; ++i) {
            const auto bit = static_cast<typename L::mask>(L::all & (0 - (word >> 63)));
            word <<= 1;
            cswap<L>(r0, r1, static_cast<typename L::mask>(bit ^ swapped));
            swapped = bit;
            r1 = dadd_unit<L, Ops>(r0, r1, x, m);
            r0 = dbl<L, Ops>(r0, a24, m);
        }
    }
    cswap<L>(r0, r1, swapped);
    for (int i = 0; i < plan.twos; ++i) r0 = dbl<L, Ops>(r0, a24, m);
    return r0;
}

// Stage 2 from p, as ecm_stage2 (ecm_stage2.hpp) in its fast form: the
// same babies and giants by the same chains, scaled to a common Z with no
// inverse, then the product of every pair's X_G - X_j.  Sets found[i] to
// the gcd with n[i] of lane i's product of that and of the points' Z: it
// shares every factor that the scalar stage finds, and rarely more.
template <typename L, typename Ops>
FENJIE_WIDE void stage2(const ecm_plan& plan, wide_point<L> p, typename L::vec a24,
                        typename L::vec one, const lanes::wide_modulus<L>& m, const wide_curves& c,
                        std::uint64_t* found) {
    using vec = typename L::vec;
    using ecm_detail::babies;
    constexpr int multiples = ecm_detail::wheel / 2 / 3;  // 35
    const int points = babies + plan.giants;              // babies, then giants 1..
    wide_point<L> pt[ecm_detail::points_most];
    {
        wide_point<L> mult[multiples];
        const wide_point<L> p2 = dbl<L, Ops>(p, a24, m);
        const wide_point<L> p3 = dadd<L, Ops>(p2, p, p, m);
        const wide_point<L> p6 = dbl<L, Ops>(p3, a24, m);
        mult[0] = p;
        mult[1] = dadd<L, Ops>(p3, p2, p, m);
        mult[2] = dadd<L, Ops>(mult[0], p6, mult[1], m);
        mult[3] = dadd<L, Ops>(mult[1], p6, mult[0], m);
        for (int k = 4; k < multiples; ++k) mult[k] = dadd<L, Ops>(mult[k - 2], p6, mult[k - 4], m);
        for (int k = 0; k < babies; ++k) pt[k] = mult[ecm_detail::baby.j[k] / 3];
        wide_point<L>* const giant = pt + babies - 1;  // giant[i]: i times wheel P
        giant[1] =
            dbl<L, Ops>(dadd<L, Ops>(mult[multiples - 1], p2, mult[multiples - 2], m), a24, m);
        const wide_point<L> g2 = dbl<L, Ops>(giant[1], a24, m);
        if (plan.giants >= 2) giant[2] = g2;
        if (plan.giants >= 3) giant[3] = dadd<L, Ops>(g2, giant[1], giant[1], m);
        if (plan.giants >= 4) giant[4] = dbl<L, Ops>(g2, a24, m);
        for (int i = 5; i <= plan.giants; ++i)
            giant[i] = dadd<L, Ops>(giant[i - 2], g2, giant[i - 4], m);
    }

    // The points scaled to one common Z, the product of all their Z, as
    // scale_to_common_z (ecm_stage2.hpp) scales them: no inverse, and with
    // Z itself in the product, the gcd finds what an inversion to Z = 1
    // and the scaled pairs would.
    vec prefix[ecm_detail::points_most];
    prefix[0] = pt[0].z;
    prefix[1] = pt[1].z;
    for (int k = 2; k < points; ++k) prefix[k] = Ops::mul(prefix[k - 2], pt[k].z, m);
    const int last = points - 1;
    vec inv[2];  // the chains' inverses, times Z
    inv[last & 1] = prefix[last - 1];
    inv[(last - 1) & 1] = prefix[last];
    vec x[ecm_detail::points_most];
    for (int k = last; k >= 2; --k) {
        vec& chain = inv[k & 1];
        x[k] = Ops::mul(pt[k].x, Ops::mul(chain, prefix[k - 2], m), m);
        chain = Ops::mul(chain, pt[k].z, m);
    }
    x[1] = Ops::mul(pt[1].x, inv[1], m);
    x[0] = Ops::mul(pt[0].x, inv[0], m);

    const vec* const gx = x + babies - 1;  // gx[i]: giant i
    // Four products in flight, Z among them.
    vec acc[4] = {Ops::mul(prefix[last], prefix[last - 1], m), one, one, one};
    const std::uint16_t* const pairs = plan.pairs;
    for (int k = 0; k < plan.pair_count; ++k)
        acc[k & 3] = Ops::mul(acc[k & 3], Ops::sub(gx[pairs[k] >> 5], x[pairs[k] & 31], m), m);
    std::uint64_t all[L::width];
    L::store(all, Ops::mul(Ops::mul(acc[0], acc[1], m), Ops::mul(acc[2], acc[3], m), m));
    lane_gcds(all, c, L::width, found);
}

template <typename L>
[[FENJIE_IFMA]] void run_wide(const ecm_plan& plan, const wide_curves& c, std::uint64_t* found) {
    using Ops = lanes::wide_exact<L>;
    const lanes::wide_modulus<L> m = lanes::load_wide_modulus<L>(c.n, c.ninv);
    std::uint64_t ones[L::width];
    for (int i = 0; i < L::width; ++i) ones[i] = c.m[i]->one;
    const typename L::vec one = L::load(ones), a24 = L::load(c.a24);
    const wide_point<L> p = stage1<L, Ops>(plan, L::load(c.x), a24, one, m);
    stage2<L, Ops>(plan, p, a24, one, m, c, found);
}

#undef FENJIE_WIDE

// The lanes of each width.
template <int Width>
struct wide_lanes_of;
template <>
struct wide_lanes_of<8> {
    using type = lanes::x8;
};
template <>
struct wide_lanes_of<16> {
    using type = lanes::x16;
};

// A round of sixteen lanes with this many numbers or fewer left runs eight
// instead: a number that shared sixteen lanes with few others would run
// more curves at once than it needs.
constexpr int narrow_up_to = 8;

}  // namespace

template <int Width>
void ecm_wide_lanes(const ecm_plan& plan, const wide_curves& c, std::uint64_t* found) {
    run_wide<typename wide_lanes_of<Width>::type>(plan, c, found);
}

template <int Width>
void ecm_try_wide_lanes(const wide_setting* setting, const std::uint64_t* n, std::uint64_t* d,
                        int count, int curves, int skip) {
    montgomery m[max_lane_group];
    std::optional<curve_sequence> sequence[max_lane_group];
    int tried[max_lane_group];
    int whole[max_lane_group];  // curves that found every factor at once
    bool done[max_lane_group];
    for (int i = 0; i < count; ++i) {
        m[i] = mont_setup(n[i]);
        sequence[i].emplace(m[i], curve_seed(n[i]), table_curves_for(setting[i].first));
        for (int k = 0; k < skip; ++k) (void)sequence[i]->next_fractions();
        tried[i] = skip;
        whole[i] = 0;
        done[i] = false;
    }
    int left = count;
    wide_curves c;
    curve_start s[lanes::most];
    int owner[lanes::most];
    // One round: lane k runs the next curve of number active[k % a], in the
    // largest of the plans `plan_of` gives the numbers.
    auto round = [&](const int* active, int a, auto plan_of) {
        const ecm_plan* p = plan_of(active[0]);
        for (int k = 1; k < a; ++k)
            if (plan_of(active[k])->b1 > p->b1) p = plan_of(active[k]);
        const bool narrow = Width == 16 && count > 1 && a <= narrow_up_to;
        const int width = narrow ? Width / 2 : Width;
        if (a == 1) {  // one number in every lane: one inverse for its starts
            curve_fractions f[lanes::most];
            for (int lane = 0; lane < width; ++lane)
                f[lane] = sequence[active[0]]->next_fractions();
            starts_from_fractions(f, width, m[active[0]], s);
        }
        for (int lane = 0; lane < width; ++lane) {
            const int i = active[lane % a];
            owner[lane] = i;
            if (a > 1) s[lane] = sequence[i]->next();
            // A start whose inverse does not exist is its own answer; its
            // lane runs on zeros, and its result is not read.
            set_wide_lane(c, lane, m[i], s[lane].g == 1 ? s[lane] : curve_start{0, 0, 1});
        }
        std::uint64_t found[lanes::most];
        if (width == 16)
            ecm_wide_lanes<16>(*p, c, found);
        else
            ecm_wide_lanes<8>(*p, c, found);
        for (int lane = 0; lane < width; ++lane) {
            const int i = owner[lane];
            if (done[i]) continue;  // split by an earlier lane of this round
            ++tried[i];
            std::uint64_t g = s[lane].g != 1 ? s[lane].g : found[lane];
            if (g == n[i] && s[lane].g == 1 && ++whole[i] >= careful_after)
                g = ecm_stages<exact_ops, true>(m[i], *p, s[lane].a24, s[lane].x);
            if (g != 1 && g != n[i]) {
                d[i] = g;
                done[i] = true;
                --left;
            }
        }
    };
    int active[lanes::most] = {};
    if (skip == 0) {  // the cheap first curves, one a number
        int a = 0;
        auto first_of = [&](int i) { return setting[i].first; };
        for (int i = 0; i < count; ++i) {
            if (setting[i].first == nullptr) continue;
            active[a++] = i;
            if (a == Width || i == count - 1) {
                round(active, a, first_of);
                a = 0;
            }
        }
        if (a > 0) round(active, a, first_of);
    }
    auto plan_of = [&](int i) { return setting[i].plan; };
    int from = 0;  // every number before it is done
    while (left > 0) {
        int a = 0;
        while (done[from]) ++from;
        for (int i = from; i < count && a < Width; ++i)
            if (!done[i]) active[a++] = i;
        round(active, a, plan_of);
        for (int k = 0; k < a; ++k) {
            const int i = active[k];
            if (done[i] || tried[i] < curves) continue;
            d[i] = 1;
            done[i] = true;
            --left;
        }
    }
}

template void ecm_wide_lanes<16>(const ecm_plan&, const wide_curves&, std::uint64_t*);
template void ecm_wide_lanes<8>(const ecm_plan&, const wide_curves&, std::uint64_t*);
template void ecm_try_wide_lanes<16>(const wide_setting*, const std::uint64_t*, std::uint64_t*, int,
                                     int, int);
template void ecm_try_wide_lanes<8>(const wide_setting*, const std::uint64_t*, std::uint64_t*, int,
                                    int, int);

}  // namespace fenjie

#endif
