// ladder63: stage 1's ladder alone for moduli from 2^52 to 2^64, the
// scalar curves two at a time (ecm/curve_arithmetic.hpp, in each scalar
// arithmetic that serves the size) against the AVX2 lanes' 64-bit words
// (lanes/avx2/arithmetic63.hpp) 4, 8, 12 and 16 curves at once, and, below
// 2^60, the mixed lanes' five (lanes/avx2/mixed63.hpp).  Prints
// nanoseconds a curve and a ladder step (a bit of k: ten products), the
// least of several runs; run it on one pinned core:
//
//     taskset -c 2 build-bench/bench/ladder63 [BITS...]
//
// Without BITS: 53, 56, 60, 62, 63 and 64.  The lanes' curves are checked
// against the scalar ones, value for value, on the way.  The lanes' half is
// bench/ladder63_lanes.cpp, compiled as the engine's lane files are.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "ecm/compiled.hpp"
#include "ecm/curve_arithmetic.hpp"
#include "ladder63.hpp"
#include "lanes/avx2.hpp"

namespace {

using u64 = std::uint64_t;
constexpr const fenjie::ecm_plan& plan = fenjie::plan_for<150, 10000>;

template <typename Fn>
double least_seconds(Fn fn, int runs) {
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

u64 sink = 0;

template <typename Ops>
double scalar_ns(const fenjie::montgomery& m, const u64* a24, const u64* x, int runs) {
    const std::array<u64, 2> a{a24[0], a24[1]}, s{x[0], x[1]};
    const double t = least_seconds(
        [&] {
            const auto p = fenjie::ladder<Ops, 2>(s, plan.k, plan.bits, a, m);
            sink += p[0].x + p[1].z;
        },
        runs);
    return t / 2 * 1e9;
}

#if defined(FENJIE_AVX2_LANES)
template <typename Scalar>
double lanes_ns(int width, lane_arithmetic arithmetic, const fenjie::montgomery& m, const u64* a24,
                const u64* x, int runs, bool& agree) {
    u64 px[16], pz[16];
    const double t = lanes_ladder_seconds(width, arithmetic, plan, m, a24, x, runs, px, pz);
    for (int i = 0; i < width; i += 2) {
        const std::array<u64, 2> a{a24[i], a24[i + 1]}, s{x[i], x[i + 1]};
        auto p = fenjie::ladder<Scalar, 2>(s, plan.k, plan.bits, a, m);
        for (std::size_t c = 0; c < 2; ++c)
            for (int j = 0; j < plan.twos; ++j) p[c] = fenjie::xdbl<Scalar>(p[c], a[c], m);
        agree = agree && p[0].x == px[i] && p[0].z == pz[i] &&
                (i + 1 == width || (p[1].x == px[i + 1] && p[1].z == pz[i + 1]));
    }
    return t / width * 1e9;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {53, 56, 60, 62, 63, 64};
    const int runs = 200;
    std::printf("ladder of B1 = %u, %d bits; ns a curve-step (ten products)\n", plan.b1, plan.bits);
    std::printf("%5s %-10s %10s %10s %10s %10s %10s %10s\n", "bits", "arithmetic", "scalar x2",
                "avx2 x4", "avx2 x8", "avx2 x12", "avx2 x16", "mixed x5");
    std::mt19937_64 random(20270103);
    for (const int b : sizes) {
        const u64 n = (u64{1} << (b - 1)) | (random() >> (65 - b)) | 1;
        const fenjie::montgomery m = fenjie::mont_setup(n);
        u64 a24[16], x[16];
        for (int i = 0; i < 16; ++i) a24[i] = random() % n, x[i] = random() % n;
        const double steps = plan.bits;
        auto cell = [&](double ns) { std::printf(" %10.2f", ns / steps); };
        auto one_row = [&]<typename Scalar>(lane_arithmetic arithmetic, const char* name) {
            if (b > Scalar::modulus_bits) return;
            std::printf("%5d %-10s", b, name);
            cell(scalar_ns<Scalar>(m, a24, x, runs));
#if defined(FENJIE_AVX2_LANES)
            bool agree = true;
            for (const int width : {4, 8, 12, 16})
                cell(lanes_ns<Scalar>(width, arithmetic, m, a24, x, runs, agree));
            // The mixed lanes, lazy only (below 2^60).
            if (arithmetic == lane_arithmetic::lazy)
                cell(lanes_ns<Scalar>(fenjie::avx2::mixed63, lane_arithmetic::mixed, m, a24, x,
                                      runs, agree));
            std::printf("%s", agree ? "" : "  DIFFER");
#endif
            std::printf("\n");
        };
        using namespace fenjie;
        one_row.template operator()<lazy_ops>(lane_arithmetic::lazy, "lazy");
        one_row.template operator()<half_lazy_ops>(lane_arithmetic::half_lazy, "half lazy");
        if (b <= 63)
            one_row.template operator()<exact_ops>(lane_arithmetic::exact, "exact");
        else
            one_row.template operator()<exact_ops>(lane_arithmetic::exact64, "exact64");
    }
    return sink == 42 ? 1 : 0;
}
