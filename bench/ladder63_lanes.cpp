// The lanes' half of bench/ladder63: stage 1 in the AVX2 lanes from 2^52,
// in a file of its own so that it is compiled as the engine's files of the
// lanes are (CMakeLists.txt) and the scalar half as the engine's scalar
// code is.
#include "ladder63.hpp"

#include <algorithm>
#include <chrono>

#include "lanes/avx2/arithmetic63.hpp"
#include "lanes/avx2/mixed63.hpp"
#include "lanes/avx2/stages.hpp"

#if defined(FENJIE_AVX2_LANES)

namespace {

using u64 = std::uint64_t;

template <int Width, template <typename> class Arithmetic>
[[FENJIE_AVX2]] void lanes_ladder(const fenjie::ecm_plan& plan, const fenjie::montgomery& m,
                                  const u64* a24, const u64* x, u64* out_x, u64* out_z) {
    using L = fenjie::avx2::words_of_width<Width>;
    using Ops = Arithmetic<L>;
    u64 n[Width], ninv[Width], one[Width];
    for (int i = 0; i < Width; ++i) n[i] = m.n, ninv[i] = m.ninv, one[i] = m.one;
    const auto mod = fenjie::avx2::load_modulus63<L>(n, ninv);
    const fenjie::avx2::stages::unit_curve<L, Ops, fenjie::avx2::modulus63<L>> curve{
        L::load(a24), L::load(x), mod};
    const auto p = fenjie::avx2::stages::stage1<L>(plan, {curve.x, L::load(one)}, curve);
    L::store(out_x, p.x);
    L::store(out_z, p.z);
}

// The same in the mixed lanes: four in a register, one scalar word.
[[FENJIE_AVX2]] void mixed_ladder(const fenjie::ecm_plan& plan, const fenjie::montgomery& m,
                                  const u64* a24, const u64* x, u64* out_x, u64* out_z) {
    namespace avx2 = fenjie::avx2;
    constexpr int scalars = avx2::mixed63 - 4;
    using L = avx2::words_and_scalars<scalars>;
    using Ops = avx2::mixed_lazy63<L>;
    u64 n[L::width], ninv[L::width], one[L::width];
    for (int i = 0; i < L::width; ++i) n[i] = m.n, ninv[i] = m.ninv, one[i] = m.one;
    avx2::mixed_modulus<scalars> mod{avx2::load_modulus63<avx2::words<1>>(n, ninv), {}};
    for (int i = 0; i < scalars; ++i) mod.s[i] = &m;
    const avx2::stages::unit_curve<L, Ops, avx2::mixed_modulus<scalars>> curve{L::load(a24),
                                                                               L::load(x), mod};
    const auto p = avx2::stages::stage1<L>(plan, {curve.x, L::load(one)}, curve);
    L::store(out_x, p.x);
    L::store(out_z, p.z);
}

template <int Width, template <typename> class Arithmetic>
double least_seconds(const fenjie::ecm_plan& plan, const fenjie::montgomery& m, const u64* a24,
                     const u64* x, int runs, u64* px, u64* pz) {
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        lanes_ladder<Width, Arithmetic>(plan, m, a24, x, px, pz);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

template <template <typename> class Arithmetic>
double of_width(int width, const fenjie::ecm_plan& plan, const fenjie::montgomery& m,
                const u64* a24, const u64* x, int runs, u64* px, u64* pz) {
    switch (width) {
    case 4:
        return least_seconds<4, Arithmetic>(plan, m, a24, x, runs, px, pz);
    case 8:
        return least_seconds<8, Arithmetic>(plan, m, a24, x, runs, px, pz);
    case 12:
        return least_seconds<12, Arithmetic>(plan, m, a24, x, runs, px, pz);
    default:
        return least_seconds<16, Arithmetic>(plan, m, a24, x, runs, px, pz);
    }
}

}  // namespace

double lanes_ladder_seconds(int width, lane_arithmetic arithmetic, const fenjie::ecm_plan& plan,
                            const fenjie::montgomery& m, const u64* a24, const u64* x, int runs,
                            u64* px, u64* pz) {
    namespace avx2 = fenjie::avx2;
    if (arithmetic == lane_arithmetic::mixed) {
        double best = 1e30;
        for (int r = 0; r < runs; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            mixed_ladder(plan, m, a24, x, px, pz);
            const auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        }
        return best;
    }
    switch (arithmetic) {
    case lane_arithmetic::lazy:
        return of_width<avx2::lazy63>(width, plan, m, a24, x, runs, px, pz);
    case lane_arithmetic::half_lazy:
        return of_width<avx2::half_lazy63>(width, plan, m, a24, x, runs, px, pz);
    case lane_arithmetic::exact:
        return of_width<avx2::exact63>(width, plan, m, a24, x, runs, px, pz);
    default:
        return of_width<avx2::exact64>(width, plan, m, a24, x, runs, px, pz);
    }
}

#endif
