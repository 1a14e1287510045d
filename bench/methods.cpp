// methods: each splitting method of the engine alone, size by size, on
// balanced products of two primes: the sweep that chooses between Pollard's
// rho and ECM and picks ECM's bounds in split() (src/engine/split/split.cpp).
//
//   methods [-n COUNT] [-r REPEATS] [FROM [TO]]
//
// For every size from FROM to TO bits (default 28 to 63), draws COUNT
// (default 400) balanced products (inputs.hpp, semiprimes_of_bits) and
// times, in process, Pollard's rho and ECM with each setting of bounds
// (one curve after another, 400 curves, then rho, as split() runs them),
// each the median of REPEATS (default 3) passes over the whole set.
// Prints one line a size: the mean time per number in ns of each method,
// "-" where a method is not run (Hart's above 43 bits, rho above 50 bits,
// lazy arithmetic above 2^60).  Run it pinned to one core (taskset -c N).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ecm/ecm.hpp"
#include "inputs.hpp"
#include "split/hart_one_line.hpp"
#include "split/pollard_rho.hpp"

namespace {

using u64 = std::uint64_t;
namespace f = fenjie;

template <typename Split>
double time_ns(const std::vector<u64>& v, int repeats, Split split) {
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
        u64 sink = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const u64 n : v) {
            const u64 d = split(n);
            if (d <= 1 || d >= n || n % d != 0) {
                std::fprintf(stderr, "methods: no split of %llu\n",
                             static_cast<unsigned long long>(n));
                std::exit(1);
            }
            sink += d;
        }
        const auto stop = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                        static_cast<double>(v.size()) +
                    static_cast<double>(sink & 0));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// ECM with bounds (B1, 50 B1) in the arithmetic the size allows.
template <std::uint32_t B1>
double ecm_ns(const std::vector<u64>& v, int repeats, int bits) {
    const f::ecm_plan& plan = f::plan_for<B1, 50 * B1>;
    if (bits <= 60)
        return time_ns(v, repeats, [&](u64 n) { return f::ecm_split<f::lazy_ops>(n, plan, 400); });
    if (bits <= 62)
        return time_ns(v, repeats,
                       [&](u64 n) { return f::ecm_split<f::half_lazy_ops>(n, plan, 400); });
    return time_ns(v, repeats, [&](u64 n) { return f::ecm_split<f::exact_ops>(n, plan, 400); });
}

}  // namespace

int main(int argc, char** argv) {
    u64 count = 400;
    int repeats = 3, from = 28, to = 63, positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            count = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc)
            repeats = std::atoi(argv[++i]);
        else if (positional++ == 0)
            from = to = std::atoi(argv[i]);
        else
            to = std::atoi(argv[i]);
    }
    if (positional == 1) to = from;
    if (positional == 0) {
        from = 28;
        to = 63;
    }
    std::printf("%4s %9s %9s", "bits", "hart", "rho");
    for (const int b1 : {15, 20, 25, 30, 40, 50, 70, 100, 150, 175, 200, 250})
        std::printf(" %8s%d", "B1=", b1);
    std::printf("\n");
    for (int bits = from; bits <= to; ++bits) {
        const std::vector<u64> v =
            fenjie::bench::semiprimes_of_bits(bits, count, fenjie::bench::default_seed);
        std::printf("%4d", bits);
        // Hart's method as split() runs it: rho where it finds nothing.
        if (bits <= 43)
            std::printf(" %9.0f", time_ns(v, repeats, [](u64 n) {
                            const u64 d = f::hart_one_line(n);
                            return d != 1 ? d : f::pollard_brent<f::lazy_ops, 16>(n);
                        }));
        else
            std::printf(" %9s", "-");
        if (bits <= 50)
            std::printf(" %9.0f", time_ns(v, repeats, [](u64 n) {
                            return f::pollard_brent<f::lazy_ops, 16>(n);
                        }));
        else
            std::printf(" %9s", "-");
        const double t[] = {ecm_ns<15>(v, repeats, bits),  ecm_ns<20>(v, repeats, bits),
                            ecm_ns<25>(v, repeats, bits),  ecm_ns<30>(v, repeats, bits),
                            ecm_ns<40>(v, repeats, bits),  ecm_ns<50>(v, repeats, bits),
                            ecm_ns<70>(v, repeats, bits),  ecm_ns<100>(v, repeats, bits),
                            ecm_ns<150>(v, repeats, bits), ecm_ns<175>(v, repeats, bits),
                            ecm_ns<200>(v, repeats, bits), ecm_ns<250>(v, repeats, bits)};
        for (const double x : t) std::printf(" %11.0f", x);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
