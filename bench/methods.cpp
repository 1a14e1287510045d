// methods: each splitting method of the engine alone, size by size, on
// balanced products of two primes: the sweep that chooses between Pollard's
// rho and ECM and picks ECM's bounds in split() (src/engine/split/split.cpp).
//
//   methods [-n COUNT] [-r REPEATS] [--hart | --b2 | --avx2 | --avx2-hart] [FROM [TO]]
//
// For every size from FROM to TO bits (default 28 to 63), draws COUNT
// (default 400) balanced products (inputs.hpp, semiprimes_of_bits) and
// times, in process, Pollard's rho and ECM with each setting of bounds
// (one curve after another, 400 curves, then rho, as split() runs them),
// each the median of REPEATS (default 3) passes over the whole set.
// Prints one line a size: the mean time per number in ns of each method,
// "-" where a method is not run (Hart's above 43 bits, rho above 50 bits,
// lazy arithmetic above 2^60).  Run it pinned to one core (taskset -c N).
//
// --hart: instead, Hart's method with 128 to 16,384 steps, each count
// followed by ECM as split() runs it (ecm@) and by rho (rho@), where the
// size is within the count's reach: how many steps pay before the curves.
// --b2: instead, ECM with B1 = 30 to 100 and B2 = 30, 50 and 70 B1, up to
// 60 bits.
// --avx2: instead, ECM in the AVX2 lanes, one number at a time, four of its
// curves at once (avx2::ecm_split, as split() runs it there), with B1 = 20
// to 100 and B2 = 50 B1, up to 52 bits; and Hart's method with its table's
// steps before the curves of B1 = 25 (hart+25), up to 40 bits.  Needs a
// processor with AVX2 and FMA.
// --avx2-hart: instead, Hart's method in the AVX2 lanes (avx2::hart) with
// 512 to 32,768 steps, each followed by the lanes' curves of the size as
// split() runs them (avx2::ecm_split), and Hart's scalar steps of the
// portable path (hart_one_line, as split() takes them) before the same
// curves, from 28 bits up to 52; first, the cost of a step in the lanes,
// in ns, from the steps that never split a prime of the size, within the
// table of roots (2,048 steps) and past it (16,384).  Needs AVX2 and FMA.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ecm/ecm.hpp"
#include "inputs.hpp"
#include "lanes/avx2.hpp"
#include "split/hart_one_line.hpp"
#include "split/pollard_rho.hpp"
#include "split/split.hpp"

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

// ECM as split() runs it behind Hart's steps up to 46 bits, by size.
u64 ecm_behind_hart(u64 n, int bits) {
    if (bits <= 38) return f::ecm_split<f::lazy_ops>(n, f::plan_for<25, 1250>, 400);
    if (bits <= 43) return f::ecm_split<f::lazy_ops>(n, f::plan_for<40, 2000>, 400);
    return f::ecm_split<f::lazy_ops>(n, f::plan_for<50, 2500>, 400);
}

// --hart: Hart's method with a count of steps, then ECM (as split() runs
// it) or rho where the steps found nothing, for each count that the size
// allows (hart_reach).
void hart_sweep(int from, int to, u64 count, int repeats) {
    constexpr int counts[] = {128, 256, 512, 1024, 2048, 4096, 8192, 16384};
    std::printf("%4s", "bits");
    for (const int k : counts) std::printf(" %8s%-5d %8s%-5d", "ecm@", k, "rho@", k);
    std::printf("\n");
    for (int bits = from; bits <= to; ++bits) {
        const std::vector<u64> v =
            fenjie::bench::semiprimes_of_bits(bits, count, fenjie::bench::default_seed);
        std::printf("%4d", bits);
        for (const int k : counts) {
            if ((u64{1} << bits) - 1 > f::hart_reach(k)) {
                std::printf(" %13s %13s", "-", "-");
                continue;
            }
            const double ecm = time_ns(v, repeats, [&](u64 n) {
                const u64 d = f::hart_one_line(n, k);
                return d != 1 ? d : ecm_behind_hart(n, bits);
            });
            const double rho = time_ns(v, repeats, [&](u64 n) {
                const u64 d = f::hart_one_line(n, k);
                return d != 1 ? d : f::pollard_brent<f::lazy_ops, 16>(n);
            });
            std::printf(" %13.0f %13.0f", ecm, rho);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

// --b2: ECM with each B1 and B2 = 30, 50 and 70 B1, below 2^60.
template <std::uint32_t... B1>
void b2_row(const std::vector<u64>& v, int repeats) {
    const auto one = [&](const f::ecm_plan& plan) {
        std::printf(" %8.0f", time_ns(v, repeats, [&](u64 n) {
                        return f::ecm_split<f::lazy_ops>(n, plan, 400);
                    }));
    };
    (...,
     (one(f::plan_for<B1, 30 * B1>), one(f::plan_for<B1, 50 * B1>), one(f::plan_for<B1, 70 * B1>)));
}
void b2_sweep(int from, int to, u64 count, int repeats) {
    std::printf("%4s", "bits");
    for (const int b1 : {30, 40, 50, 60, 70, 85, 100})
        for (const int r : {30, 50, 70}) std::printf(" %4d/%-3d", b1, r);
    std::printf("\n");
    for (int bits = from; bits <= std::min(to, 60); ++bits) {
        const std::vector<u64> v =
            fenjie::bench::semiprimes_of_bits(bits, count, fenjie::bench::default_seed);
        std::printf("%4d", bits);
        b2_row<30, 40, 50, 60, 70, 85, 100>(v, repeats);
        std::printf("\n");
        std::fflush(stdout);
    }
}

// --avx2: ECM in the AVX2 lanes for a number alone, with each B1 and B2 =
// 50 B1, and Hart's steps before it.
template <std::uint32_t B1>
double avx2_ns(const std::vector<u64>& v, int repeats, int hart_steps) {
    return time_ns(v, repeats, [&](u64 n) {
        if (hart_steps > 0) {
            const u64 d = f::hart_one_line(n, hart_steps);
            if (d != 1) return d;
        }
        u64 d = 1;
        f::avx2::ecm_split(f::plan_for<B1, 50 * B1>, &n, &d, 1, 400);
        return d;
    });
}
void avx2_sweep(int from, int to, u64 count, int repeats) {
    if (!f::set_code_path(f::code_path::avx2)) {
        std::fprintf(stderr, "methods: this processor does not run the AVX2 lanes\n");
        std::exit(1);
    }
    std::printf("%4s %9s", "bits", "hart+25");
    for (const int b1 : {20, 25, 30, 35, 40, 50, 60, 70, 85, 100}) std::printf(" %8s%d", "B1=", b1);
    std::printf("\n");
    for (int bits = std::max(from, 35); bits <= std::min(to, f::avx2::modulus_bits); ++bits) {
        const std::vector<u64> v =
            fenjie::bench::semiprimes_of_bits(bits, count, fenjie::bench::default_seed);
        std::printf("%4d", bits);
        if (bits <= 40)
            std::printf(" %9.0f", avx2_ns<25>(v, repeats, f::hart_steps));
        else
            std::printf(" %9s", "-");
        const double t[] = {avx2_ns<20>(v, repeats, 0), avx2_ns<25>(v, repeats, 0),
                            avx2_ns<30>(v, repeats, 0), avx2_ns<35>(v, repeats, 0),
                            avx2_ns<40>(v, repeats, 0), avx2_ns<50>(v, repeats, 0),
                            avx2_ns<60>(v, repeats, 0), avx2_ns<70>(v, repeats, 0),
                            avx2_ns<85>(v, repeats, 0), avx2_ns<100>(v, repeats, 0)};
        for (const double x : t) std::printf(" %11.0f", x);
        std::printf("\n");
        std::fflush(stdout);
    }
    f::set_code_path(f::best_code_path());
}

// --avx2-hart: the curves split() runs behind Hart's lanes, by size
// (avx2_alone_plan in split.cpp).
u64 avx2_ecm_behind_hart(u64 n, int bits) {
    u64 d = 1;
    if (bits <= 41)
        f::avx2::ecm_split(f::plan_for<25, 1250>, &n, &d, 1, 400);
    else if (bits <= 42)
        f::avx2::ecm_split(f::plan_for<30, 1500>, &n, &d, 1, 400);
    else if (bits <= 45)
        f::avx2::ecm_split(f::plan_for<35, 1750>, &n, &d, 1, 400);
    else if (bits <= 47)
        f::avx2::ecm_split(f::plan_for<40, 2000>, &n, &d, 1, 400);
    else
        f::avx2::ecm_split(f::plan_for<50, 2500>, &n, &d, 1, 400);
    return d;
}
// ns a step of avx2::hart with `steps` steps on primes of `bits` bits,
// which no step splits.
double avx2_hart_step_ns(int bits, int steps, int repeats) {
    std::vector<u64> primes;
    for (u64 p = (u64{1} << (bits - 1)) + 1; primes.size() < 16; p += 2) {
        bool prime = true;
        for (u64 q = 3; q * q <= p && prime; q += 2) prime = p % q != 0;
        if (prime) primes.push_back(p);
    }
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
        u64 sink = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const u64 p : primes) sink += f::avx2::hart(p, steps);
        const auto stop = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                        static_cast<double>(primes.size() * static_cast<u64>(steps)) +
                    static_cast<double>(sink & 0));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
void avx2_hart_sweep(int from, int to, u64 count, int repeats) {
    if (!f::set_code_path(f::code_path::avx2)) {
        std::fprintf(stderr, "methods: this processor does not run the AVX2 lanes\n");
        std::exit(1);
    }
    constexpr int counts[] = {512, 1024, 2048, 4096, 8192, 16384, 32768};
    std::printf("%4s %8s %8s %9s", "bits", "step", "step>2k", "scalar");
    for (const int k : counts) std::printf(" %6s%-6d", "lanes@", k);
    std::printf("\n");
    for (int bits = std::max(from, 28); bits <= std::min(to, f::avx2::modulus_bits); ++bits) {
        const std::vector<u64> v =
            fenjie::bench::semiprimes_of_bits(bits, count, fenjie::bench::default_seed);
        std::printf("%4d %8.3f %8.3f", bits, avx2_hart_step_ns(bits, f::hart_steps, repeats),
                    avx2_hart_step_ns(bits, 16384, repeats));
        if (bits <= f::hart_scalar_to)
            std::printf(" %9.0f", time_ns(v, repeats, [&](u64 n) {
                            const u64 d = f::hart_one_line(n, f::hart_steps);
                            return d != 1 ? d : avx2_ecm_behind_hart(n, bits);
                        }));
        else
            std::printf(" %9s", "-");
        for (const int k : counts)
            std::printf(" %12.0f", time_ns(v, repeats, [&](u64 n) {
                            const u64 d = f::avx2::hart(n, k);
                            return d != 1 ? d : avx2_ecm_behind_hart(n, bits);
                        }));
        std::printf("\n");
        std::fflush(stdout);
    }
    f::set_code_path(f::best_code_path());
}

}  // namespace

int main(int argc, char** argv) {
    u64 count = 400;
    int repeats = 3, from = 28, to = 63, positional = 0;
    bool hart = false, b2 = false, avx2 = false, avx2_hart = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hart") == 0)
            hart = true;
        else if (std::strcmp(argv[i], "--avx2") == 0)
            avx2 = true;
        else if (std::strcmp(argv[i], "--avx2-hart") == 0)
            avx2_hart = true;
        else if (std::strcmp(argv[i], "--b2") == 0)
            b2 = true;
        else if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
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
    if (hart) {
        hart_sweep(from, to, count, repeats);
        return 0;
    }
    if (b2) {
        b2_sweep(from, to, count, repeats);
        return 0;
    }
    if (avx2) {
        avx2_sweep(from, to, count, repeats);
        return 0;
    }
    if (avx2_hart) {
        avx2_hart_sweep(from, to, count, repeats);
        return 0;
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
