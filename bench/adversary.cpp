// adversary: searches for numbers that make the engine's methods fail.
//
//   adversary [--fixed | --of N0 | --table T | --family T] [-k K]
//             [-c CANDIDATES] [-j THREADS] [-o OUT] [-s SEED]
//   adversary --hart BITS [--all] [-j THREADS] [-o OUT]
//
// --hart: every product p * q of primes 3677 <= p < q with p * q < 2^BITS
// (BITS <= 34; 3677 is the first prime past trial division, so these are
// all the composites that reach Hart's method, squares apart) on which
// Hart's one-line method over its whole exact range fails (without --all),
// or all of them (--all), timed in the engine: fenjie::factorize, the
// least of three runs, on THREADS (default 8) threads, each timing its
// share.  Prints the count, the mean, the median, the 99th and 99.99th
// percentiles (to 10 ns), how many took more than 3 us, then the 20
// slowest, each timed again (least of 50 runs), as "n p q us"; the
// maximum on the first line is the slowest of those.  OUT gets every
// number Hart's method fails on (not with --all).  Timing all of 2^34
// takes some minutes on 8 threads.
//
// Draws CANDIDATES (default 100000) random primes p in [2^31, 3037000499]
// from SEED and keeps those that defeat the curves an attacker can see:
//   --fixed     the first K (default 24) curves of the fixed order of curves
//               (sequences.hpp), the same for every 63-bit number;
//   --of N0     the first K curves of the engine's sequence for the number
//               N0, as if the curves for one number told of another's;
//   --table T   (the default, with T = 8) at most T of the 128 table
//               curves, from which the engine's first curve comes;
//   --family T  at most T of the first 128 curves of the engine's Z/12
//               family (the multiples 2 to 129 of its point), as if the
//               family were a table too.
// Then multiplies the kept primes in pairs (up to 20,000 products below
// 2^63) and prints the 2,000 whose curve count is highest, one a line as
// "n curves engine": the curves the attacked order needs for n itself (for
// --fixed, the fixed order, where a curve that finds both factors at once
// is lost), and those the engine needs.  The last line summarises.  OUT,
// if given, gets the numbers alone, for bench/worst and `factor`.  The
// primes are tested and the products counted on THREADS (default 8)
// threads; the answer does not depend on how many.  A tool, not a test:
// it measures, it proves nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "inputs.hpp"
#include "sequences.hpp"
#include "split/hart_one_line.hpp"
#include <fenjie/factorize.hpp>

namespace b = fenjie::bench;
using u64 = std::uint64_t;

namespace {

// The least time of `runs` calls of fenjie::factorize(n), in microseconds.
double engine_time(u64 n, int runs) {
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        fenjie::factorization f = fenjie::factorize(n);
        const auto stop = std::chrono::steady_clock::now();
        if (f.count != 2 || f.prime[0] * f.prime[1] != n) std::abort();
        best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count());
    }
    return best;
}

// f(i) for every i < count, on `threads` threads.
template <typename F>
void parallel_for(std::size_t count, int threads, F f) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) f(i);
        });
    for (std::thread& t : pool) t.join();
}

// How many of `curves` curves, start(m, c) for c < curves, find the prime
// p with the 63-bit bounds; stops counting past `most`.
template <typename Start>
int curves_finding(u64 p, int curves, int most, Start start) {
    const fenjie::montgomery m = fenjie::mont_setup(p);
    int found = 0;
    for (int c = 0; c < curves && found <= most; ++c) {
        const fenjie::curve_start s = start(m, c);
        found += s.g == 1 && fenjie::ecm_stages<fenjie::exact_ops>(m, b::plan_63, s.a24, s.x) == p;
    }
    return found;
}

int hart_search(int bits, bool all, int threads, const char* out) {
    if (bits < 24 || bits > 34) {
        std::fputs("adversary: --hart takes 24 to 34 bits\n", stderr);
        return 2;
    }
    const u64 limit = u64{1} << bits;
    constexpr u64 first = 3677;
    // The primes up to limit / first, by a sieve of odd numbers.
    const u64 top = limit / first;
    std::vector<bool> odd_composite(top / 2 + 1);
    std::vector<u64> primes;
    for (u64 i = 3; i <= top; i += 2) {
        if (odd_composite[i / 2]) continue;
        if (i >= first) primes.push_back(i);
        for (u64 j = i * i; j <= top; j += 2 * i) odd_composite[j / 2] = true;
    }
    // Times in steps of 10 ns up to 100 us, and the slowest 20 of each
    // thread: hundreds of millions of numbers are not kept one by one.
    constexpr std::size_t slots = 10000, kept_worst = 20;
    struct found {
        double us;
        u64 p, q;
        bool operator<(const found& o) const { return us < o.us; }
    };
    std::vector<u64> histogram(slots + 1);
    std::vector<found> worst;
    double total = 0;
    u64 timed = 0;
    std::mutex mutex;
    std::FILE* f = out ? std::fopen(out, "w") : nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<u64> products{0};
    auto work = [&] {
        std::vector<u64> mine(slots + 1);
        std::vector<found> slowest, hits;
        double sum = 0;
        u64 count = 0, times = 0;
        for (;;) {
            const std::size_t i = next++;
            if (i >= primes.size() || primes[i] * primes[i] >= limit) break;
            const u64 p = primes[i];
            for (std::size_t j = i + 1; j < primes.size() && p * primes[j] < limit; ++j) {
                const u64 n = p * primes[j];
                ++count;
                if (!all && fenjie::hart_one_line(n) != 1) continue;
                const double us = engine_time(n, 3);
                ++mine[std::min(slots, static_cast<std::size_t>(us * 100))];
                sum += us;
                ++times;
                if (f && !all) hits.push_back({us, p, primes[j]});
                slowest.push_back({us, p, primes[j]});
                if (slowest.size() > 4 * kept_worst) {
                    std::sort(slowest.rbegin(), slowest.rend());
                    slowest.resize(kept_worst);
                }
            }
        }
        const std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t k = 0; k <= slots; ++k) histogram[k] += mine[k];
        worst.insert(worst.end(), slowest.begin(), slowest.end());
        if (f)
            for (const found& h : hits) std::fprintf(f, "%" PRIu64 "\n", h.p * h.q);
        total += sum;
        timed += times;
        products += count;
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    if (f) std::fclose(f);
    auto at = [&](double share) {
        const auto want = static_cast<u64>(share * static_cast<double>(timed));
        u64 seen = 0;
        for (std::size_t k = 0; k <= slots; ++k) {
            seen += histogram[k];
            if (seen > want) return static_cast<double>(k + 1) / 100;
        }
        return 100.0;
    };
    u64 over = 0;
    for (std::size_t k = 300; k <= slots; ++k) over += histogram[k];
    std::sort(worst.rbegin(), worst.rend());
    if (worst.size() > kept_worst) worst.resize(kept_worst);
    for (found& w : worst) w.us = engine_time(w.p * w.q, 50);
    std::sort(worst.rbegin(), worst.rend());
    std::printf("products %" PRIu64 " %s %" PRIu64
                " mean %.3f us p50 %.2f p99 %.2f p99.99 %.2f max %.3f over 3 us %" PRIu64 "\n",
                products.load(), all ? "timed" : "hart fails", timed,
                timed == 0 ? 0.0 : total / static_cast<double>(timed), at(0.5), at(0.99),
                at(0.9999), worst.empty() ? 0.0 : worst[0].us, over);
    for (const found& w : worst)
        std::printf("%" PRIu64 " %" PRIu64 " %" PRIu64 " %.3f\n", w.p * w.q, w.p, w.q, w.us);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    enum { fixed, of, table, family } mode = table;
    u64 n0 = 0, seed = b::default_seed, candidates = 100000;
    int k = 24, most = 8, hart_bits = 0, threads = 8;
    bool all = false;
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
        } else if (std::strcmp(argv[i], "--family") == 0 && more) {
            mode = family;
            most = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "-k") == 0 && more)
            k = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-c") == 0 && more)
            candidates = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-s") == 0 && more)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-o") == 0 && more)
            out = argv[++i];
        else if (std::strcmp(argv[i], "--hart") == 0 && more)
            hart_bits = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--all") == 0)
            all = true;
        else if (std::strcmp(argv[i], "-j") == 0 && more)
            threads = std::max(1, std::atoi(argv[++i]));
        else {
            std::fputs("usage: adversary [--fixed | --of N0 | --table T | --family T] [-k K] "
                       "[-c CANDIDATES] [-j THREADS] [-o OUT] [-s SEED]\n"
                       "       adversary --hart BITS [--all] [-j THREADS] [-o OUT]\n",
                       stderr);
            return 2;
        }
    }
    if (hart_bits != 0) return hart_search(hart_bits, all, threads, out);
    const b::sequence target = mode == fixed ? b::sequence::fixed : b::sequence::engine;
    b::rng g(seed);
    std::vector<u64> drawn(candidates);
    for (u64& p : drawn) p = b::random_prime(g, 1ULL << 31, b::sqrt_max_signed);
    std::vector<char> keep(drawn.size());
    parallel_for(drawn.size(), threads, [&](std::size_t i) {
        const u64 p = drawn[i];
        if (mode == table) {
            keep[i] = curves_finding(p, fenjie::torsion_curve_count, most,
                                     [](const fenjie::montgomery& m, int c) {
                                         return fenjie::table_start(m, fenjie::torsion_curves[c]);
                                     }) <= most;
        } else if (mode == family) {
            keep[i] = curves_finding(p, 128, most, [](const fenjie::montgomery& m, int c) {
                          return fenjie::family_start(
                              fenjie::family_multiple(2 + static_cast<u64>(c), m), m);
                      }) <= most;
        } else {
            bool kept = true;
            for (int c = 0; c < k && kept; ++c) kept = !b::finds(target, n0, p, c);
            keep[i] = kept;
        }
    });
    std::vector<u64> kept;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (keep[i]) kept.push_back(drawn[i]);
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
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (std::size_t j = i + 1; j < kept.size() && products.size() < 20000; ++j)
            if (kept[i] * kept[j] <= b::max_signed) products.push_back({0, 0, kept[i] * kept[j]});
    parallel_for(products.size(), threads, [&](std::size_t i) {
        product& p = products[i];
        p.target = b::curves_needed(target, p.n, 401, mode != fixed);
        p.engine = mode == fixed ? b::curves_needed(b::sequence::engine, p.n, 401, true) : p.target;
    });
    double total = 0, total_engine = 0;
    int most_engine = 0;
    for (const product& p : products) {
        total += p.target;
        total_engine += p.engine;
        most_engine = std::max(most_engine, p.engine);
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
