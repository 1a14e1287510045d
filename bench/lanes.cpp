// lanes: the engine's code paths side by side, size by size: the portable
// code, the lanes one number at a time (factorize), and the lanes given the
// whole list at once (factorize_many), on balanced products of two primes
// of each size and on a few other classes.  The least time of several
// alternating runs, in microseconds a number; run it on one pinned core:
//
//     taskset -c 2 build-bench/bench/lanes [--runs R] [--count N] [BITS...]
//
// Without BITS, every size from 30 to 56 bits by twos.  The split's
// choices for the lanes (when one number runs in them alone, when a curve
// that found every factor gets the careful run) are measured with it.
#include <fenjie/factorize.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inputs.hpp"

namespace {

using u64 = std::uint64_t;

double seconds_of(const std::vector<u64>& v, int how, std::vector<fenjie::factorization>& out) {
    const auto t0 = std::chrono::steady_clock::now();
    if (how == 2)
        fenjie::factorize_many(v.data(), v.size(), out.data());
    else
        for (std::size_t i = 0; i < v.size(); ++i) out[i] = fenjie::factorize(v[i]);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

// Prints one row: the least time of each way, and whether all agreed.
void row(const char* name, const std::vector<u64>& v, int runs) {
    const bool lanes = fenjie::best_code_path() != fenjie::code_path::portable;
    double best[3] = {1e30, 1e30, 1e30};
    std::vector<fenjie::factorization> out[3];
    for (auto& o : out) o.resize(v.size());
    for (int r = 0; r < runs; ++r)
        for (int how = 0; how < 3; ++how) {
            if (!lanes && how > 0) continue;
            fenjie::set_code_path(how == 0 ? fenjie::code_path::portable
                                           : fenjie::best_code_path());
            best[how] = std::min(best[how], seconds_of(v, how, out[how]));
        }
    fenjie::set_code_path(fenjie::best_code_path());
    bool agree = true;
    for (int how = 1; how < 3 && lanes; ++how)
        for (std::size_t i = 0; i < v.size(); ++i)
            agree =
                agree && out[how][i].count == out[0][i].count &&
                std::equal(out[0][i].prime, out[0][i].prime + out[0][i].count, out[how][i].prime);
    const double us = 1e6 / static_cast<double>(v.size());
    if (lanes)
        std::printf("%-14s %10.3f %10.3f %10.3f %8.2f %8.2f%s\n", name, best[0] * us, best[1] * us,
                    best[2] * us, best[0] / best[1], best[0] / best[2], agree ? "" : "  DIFFER");
    else
        std::printf("%-14s %10.3f   (no AVX-512 IFMA here)\n", name, best[0] * us);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    u64 count = 3000;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc)
            count = std::strtoull(argv[++i], nullptr, 10);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        for (int b = 30; b <= 56; b += 2) sizes.push_back(b);
    std::printf("%-14s %10s %10s %10s %8s %8s\n", "numbers", "portable", "lanes:one", "lanes:many",
                "one x", "many x");
    for (const int b : sizes) {
        const std::string name = "semiprime " + std::to_string(b);
        row(name.c_str(), fenjie::bench::semiprimes_of_bits(b, count, fenjie::bench::default_seed),
            runs);
    }
    row("uniform 64", fenjie::bench::uniform(count * 4, fenjie::bench::default_seed), runs);
    row("hard cases", fenjie::bench::hard(fenjie::bench::default_seed), runs);
}
