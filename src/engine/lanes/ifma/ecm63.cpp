// The elliptic-curve method in the 63-bit lanes (lanes/ifma/ecm63.hpp): the
// curves in eight lanes (their definitions in lanes/ifma/ecm63_definitions.hpp), and
// the numbers of a batch, or one number, given to the lanes round by
// round.
#include "lanes/ifma/ecm63_definitions.hpp"

#if defined(FENJIE_IFMA_LANES)

#include "ecm/compiled.hpp"
#include "lanes/ifma/ecm52.hpp"

namespace fenjie {
namespace detail63 {

template void run63<lanes::x8>(const ecm_plan&, const curves63&, std::uint64_t*);

}  // namespace detail63

namespace {

// A round of sixteen lanes with this many numbers or fewer left runs eight
// instead: a number that shared sixteen lanes with few others would run
// more curves at once than it needs.
constexpr int narrow_up_to = 8;

}  // namespace

template <int Width>
void ecm63_lanes(const ecm_plan& plan, const curves63& c, std::uint64_t* found) {
    detail63::run63<lanes::of_width<Width>>(plan, c, found);
}

template <int Width>
void ecm63_try(const setting63* setting, const std::uint64_t* n, std::uint64_t* d, int count,
               int curves, int skip) {
    lane_numbers state;
    for (int i = 0; i < count; ++i) state.start(i, n[i], table_curves_for(setting[i].first), skip);
    int left = count;
    curves63 c;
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
        // One number in every lane: one inverse for its starts.
        if (a == 1) state.sequence[active[0]]->next(s, width);
        for (int lane = 0; lane < width; ++lane) {
            const int i = active[lane % a];
            owner[lane] = i;
            if (a > 1) s[lane] = state.sequence[i]->next();
            // A start whose inverse does not exist is its own answer; its
            // lane runs on zeros, and its result is not read.
            set_lane63(c, lane, state.m[i], s[lane].g == 1 ? s[lane] : curve_start{0, 0, 1});
        }
        std::uint64_t found[lanes::most];
        if (width == 16)
            ecm63_lanes<16>(*p, c, found);
        else
            ecm63_lanes<8>(*p, c, found);
        for (int lane = 0; lane < width; ++lane) {
            const int i = owner[lane];
            if (state.done[i]) continue;  // split by an earlier lane of this round
            ++state.tried[i];
            std::uint64_t g = s[lane].g != 1 ? s[lane].g : found[lane];
            if (g == n[i] && s[lane].g == 1 && ++state.whole[i] >= careful_after)
                g = ecm_stages<exact_ops, true>(state.m[i], *p, s[lane].a24, s[lane].x);
            if (g != 1 && g != n[i]) {
                d[i] = g;
                state.done[i] = true;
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
            if (a == Width) {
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
        while (state.done[from]) ++from;
        for (int i = from; i < count && a < Width; ++i)
            if (!state.done[i]) active[a++] = i;
        round(active, a, plan_of);
        for (int k = 0; k < a; ++k) {
            const int i = active[k];
            if (state.done[i] || state.tried[i] < curves) continue;
            d[i] = 1;
            state.done[i] = true;
            --left;
        }
    }
}

template void ecm63_lanes<16>(const ecm_plan&, const curves63&, std::uint64_t*);
template void ecm63_lanes<8>(const ecm_plan&, const curves63&, std::uint64_t*);
template void ecm63_try<16>(const setting63*, const std::uint64_t*, std::uint64_t*, int, int, int);
template void ecm63_try<8>(const setting63*, const std::uint64_t*, std::uint64_t*, int, int, int);

void ifma::ecm_try63(int width, const setting63* setting, const std::uint64_t* n, std::uint64_t* d,
                     int count, int curves, int skip) {
    FENJIE_EXPECTS(width == 8 || width == 16);
    FENJIE_EXPECTS(count >= 1 && count <= most_numbers);
    FENJIE_EXPECTS(skip >= 0 && skip <= curves);
    if (width == 16)
        ecm63_try<16>(setting, n, d, count, curves, skip);
    else
        ecm63_try<8>(setting, n, d, count, curves, skip);
}

}  // namespace fenjie

#endif
