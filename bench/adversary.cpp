// adversary: searches for numbers that make the curves of ECM fail.
//
//   adversary [--fixed | --of N0 | --table T] [-k K] [-c CANDIDATES]
//             [-o OUT] [-s SEED]
//
// Draws CANDIDATES (default 100000) random primes p in [2^31, 3037000499]
// from SEED and keeps those that defeat the curves an attacker can see:
//   --fixed     the first K (default 24) curves of the fixed order of curves
//               (sequences.hpp), the same for every 63-bit number;
//   --of N0     the first K curves of the engine's sequence for the number
//               N0, as if the curves for one number told of another's;
//   --table T   (the default, with T = 8) at most T of the 128 table
//               curves, the engine's first curves wherever its seed starts.
// Then multiplies the kept primes in pairs (up to 20,000 products below
// 2^63) and prints the 2,000 whose curve count is highest, one a line as
// "n curves engine": the curves the attacked order needs for n itself (for
// --fixed, the fixed order, where a curve that finds both factors at once
// is lost), and those the engine needs.  The last line summarises.  OUT, if given, gets the numbers alone, for bench/worst
// and `factor`.  A tool, not a test: it measures, it proves nothing.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "inputs.hpp"
#include "sequences.hpp"

namespace b = fenjie::bench;
using u64 = std::uint64_t;

int main(int argc, char** argv) {
    enum { fixed, of, table } mode = table;
    u64 n0 = 0, seed = b::default_seed, candidates = 100000;
    int k = 24, most = 8;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--fixed") == 0)
            mode = fixed;
        else if (std::strcmp(argv[i], "--of") == 0 && more) {
            mode = of;
            n0 = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--table") == 0 && more) {
            mode = table;
            most = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "-k") == 0 && more)
            k = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-c") == 0 && more)
            candidates = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-s") == 0 && more)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-o") == 0 && more)
            out = argv[++i];
        else {
            std::fputs("usage: adversary [--fixed | --of N0 | --table T] [-k K] [-c CANDIDATES] "
                       "[-o OUT] [-s SEED]\n",
                       stderr);
            return 2;
        }
    }
    const b::sequence target = mode == fixed ? b::sequence::fixed : b::sequence::engine;
    b::rng g(seed);
    std::vector<u64> kept;
    for (u64 i = 0; i < candidates; ++i) {
        const u64 p = b::random_prime(g, 1ULL << 31, b::sqrt_max_signed);
        bool keep = true;
        if (mode == table) {
            int found = 0;
            for (int c = 0; c < fenjie::torsion_curve_count && found <= most; ++c) {
                const fenjie::montgomery m = fenjie::mont_setup(p);
                const fenjie::curve_start s = fenjie::table_start(m, fenjie::torsion_curves[c]);
                found += s.g == 1 &&
                         fenjie::ecm_stages<b::plan_63, fenjie::exact_ops>(m, s.a24, s.x) == p;
            }
            keep = found <= most;
        } else {
            for (int c = 0; c < k && keep; ++c) keep = !b::finds(target, n0, p, c);
        }
        if (keep) kept.push_back(p);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());

    struct product {
        int target, engine;
        u64 n;
        bool operator<(const product& o) const {
            return target != o.target ? target < o.target : n < o.n;
        }
    };
    std::vector<product> products;
    double total = 0, total_engine = 0;
    int most_engine = 0;
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = i + 1; j < kept.size() && products.size() < 20000; ++j) {
            const u64 n = kept[i] * kept[j];
            if (n > b::max_signed) continue;
            const int c = b::curves_needed(target, n, 401, mode != fixed);
            const int e = mode == fixed ? b::curves_needed(b::sequence::engine, n, 401, true) : c;
            total += c;
            total_engine += e;
            most_engine = std::max(most_engine, e);
            products.push_back({c, e, n});
        }
    std::sort(products.rbegin(), products.rend());
    std::FILE* f = out ? std::fopen(out, "w") : nullptr;
    for (std::size_t i = 0; i < products.size() && i < 2000; ++i) {
        std::printf("%" PRIu64 " %d %d\n", products[i].n, products[i].target, products[i].engine);
        if (f) std::fprintf(f, "%" PRIu64 "\n", products[i].n);
    }
    if (f) std::fclose(f);
    const double count = products.empty() ? 1.0 : static_cast<double>(products.size());
    std::printf("primes %" PRIu64
                " kept %zu products %zu mean curves %.2f most %d; engine: mean %.2f most %d\n",
                candidates, kept.size(), products.size(), total / count,
                products.empty() ? 0 : products[0].target, total_engine / count, most_engine);
    return 0;
}
