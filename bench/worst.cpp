// worst: the slowest numbers of a workload for the engine, in process.
//
//   worst [-r REPEATS] [-t TOP] [FILE]
//
// Reads numbers (one a line) from FILE or standard input, times
// fenjie::factorize on each REPEATS times (default 9) after one warm-up
// call, and takes the median as that number's time.  Prints the TOP
// (default 5) slowest numbers with their times, and last a line
//   worst <number> <nanoseconds>
// for scripts.  A factorisation whose product is not the number stops the
// run with status 1, so that no figure is ever given for a wrong answer.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fenjie/factorize.hpp>

namespace {

using u64 = std::uint64_t;

struct timing {
    u64 n;
    double ns;
};

bool product_is(const fenjie::factorization& f, u64 n) {
    u64 p = 1;
    for (int i = 0; i < f.count; ++i) {
        if (f.prime[i] < 2 || (i > 0 && f.prime[i] < f.prime[i - 1])) return false;
        p *= f.prime[i];
    }
    return p == n || (n < 2 && f.count == 0);
}

double median_ns(u64 n, int repeats, bool& ok) {
    using clock = std::chrono::steady_clock;
    volatile u64 sink = 0;
    const fenjie::factorization first = fenjie::factorize(n);
    ok = product_is(first, n);
    std::vector<double> t;
    t.reserve(static_cast<std::size_t>(repeats));
    for (int r = 0; r < repeats; ++r) {
        const auto start = clock::now();
        const fenjie::factorization f = fenjie::factorize(n);
        const auto stop = clock::now();
        sink = sink + f.prime[0] + static_cast<u64>(f.count);
        t.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 9, top = 5;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            top = std::max(1, std::atoi(argv[++i]));
        else
            path = argv[i];
    }
    std::FILE* f = path ? std::fopen(path, "r") : stdin;
    if (!f) {
        std::perror(path);
        return 2;
    }
    std::vector<timing> all;
    u64 n = 0;
    while (std::fscanf(f, "%" SCNu64, &n) == 1) {
        bool ok = true;
        const double ns = median_ns(n, repeats, ok);
        if (!ok) {
            std::fprintf(stderr, "worst: wrong factorisation of %" PRIu64 "\n", n);
            return 1;
        }
        all.push_back({n, ns});
    }
    if (path) std::fclose(f);
    if (all.empty()) {
        std::fputs("worst: no numbers\n", stderr);
        return 2;
    }
    std::sort(all.begin(), all.end(), [](const timing& a, const timing& b) { return a.ns > b.ns; });
    double total = 0;
    for (const timing& t : all) total += t.ns;
    std::printf("%zu numbers, mean %.0f ns, median of %d calls each; slowest:\n", all.size(),
                total / static_cast<double>(all.size()), repeats);
    for (std::size_t i = 0; i < all.size() && i < static_cast<std::size_t>(top); ++i)
        std::printf("  %20" PRIu64 "  %10.0f ns\n", all[i].n, all[i].ns);
    std::printf("worst %" PRIu64 " %.0f\n", all[0].n, all[0].ns);
    return 0;
}
