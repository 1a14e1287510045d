// tail: how many curves balanced products of two primes need.
//
//   tail [-n COUNT] [-s SEED] [-b BITS] [-c CLASS[,CLASS]] [--by-class]
//        [--over K] [--batch | --fixed] [--no-separate] [-t TOP] [-j THREADS]
//
// Draws COUNT (default 100000) products p * q of random primes from SEED,
// and counts for each the curves the engine runs on it before one splits
// it, as factorize() runs it alone on this processor: where the IFMA lanes
// take it (below 2^63) no cheap curve; where the AVX2 lanes do (from 2^52)
// the curves of avx2_alone_curves; elsewhere (without lanes, and with the
// IFMA lanes from 2^63) the cheap curve first, in the setting of the
// product's size (see sequences.hpp).  Without -b the primes lie in [2^31, 3037000499],
// products of 62 and 63 bits below 2^63; with -b the products have
// exactly BITS bits (54 <= BITS <= 64), both primes in
// [2^((BITS-1)/2), 2^(BITS/2)).  -c takes only primes p = CLASS (mod 12),
// and q of the same class or of the second one given (1, 5, 7 or 11).
// --batch counts the sequence of a batch's numbers (the cheap curve first,
// as without the lanes), --fixed the fixed order of curves instead of the
// engine's; --no-separate counts a curve that finds both factors at once
// as failed.  Prints "sequence S" (alone, alone-avx2, engine or fixed), then the
// histogram as lines "curves K numbers C" (so that runs with different
// seeds can be added up), then the mean, the 50th, 99th, 99.9th and
// 99.99th percentiles and the maximum (and with --over, how many needed
// more than K curves), and the TOP (default 5) numbers that needed the
// most curves, one a line as "n curves".
//
// --by-class draws COUNT products for each class of p and q together (1,
// 5, 7, 11) and COUNT of any primes, and prints for each a line
// "class C numbers N mean M p99.9 P max X [over K O] vs_all D%", the
// last "class all ...": D is the class's mean against the mean of all.
// The numbers are drawn one after another and counted on THREADS (default
// 1) threads, which changes nothing but the time.
#include <fenjie/factorize.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "inputs.hpp"
#include "sequences.hpp"

namespace b = fenjie::bench;

namespace {

constexpr int limit = 401;  // the cheap curve and the 400 before rho

// What to draw: the primes' range, and their classes mod 12 (0 for any).
struct draw {
    std::uint64_t lo, hi;
    int class_p, class_q;
};

std::uint64_t prime_of_class(b::rng& g, const draw& d, int c) {
    for (;;) {
        const std::uint64_t p = b::random_prime(g, d.lo, d.hi);
        if (c == 0 || static_cast<int>(p % 12) == c) return p;
    }
}

struct counted {
    std::uint64_t count = 0;
    double total = 0;
    std::vector<std::uint64_t> histogram = std::vector<std::uint64_t>(limit + 1);
    std::vector<std::pair<int, std::uint64_t>> worst;  // the most curves first

    double mean() const { return count == 0 ? 0 : total / static_cast<double>(count); }
    int percentile(double f) const {
        const auto want = static_cast<std::uint64_t>(f * static_cast<double>(count));
        std::uint64_t seen = 0;
        for (int c = 0; c <= limit; ++c) {
            seen += histogram[static_cast<std::size_t>(c)];
            if (seen > want) return c;
        }
        return limit;
    }
    std::uint64_t over(int k) const {
        std::uint64_t n = 0;
        for (int c = k + 1; c <= limit; ++c) n += histogram[static_cast<std::size_t>(c)];
        return n;
    }
};

counted count_curves(b::sequence s, const draw& d, std::uint64_t count, std::uint64_t seed,
                     bool separate, int threads, int top) {
    b::rng g(seed);
    std::vector<std::uint64_t> numbers(count);
    for (std::uint64_t& n : numbers) {
        const std::uint64_t p = prime_of_class(g, d, d.class_p);
        n = p * prime_of_class(g, d, d.class_q);
    }
    std::vector<short> curves(count);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (std::uint64_t i = static_cast<std::uint64_t>(t); i < count;
                 i += static_cast<std::uint64_t>(threads))
                curves[i] = static_cast<short>(b::curves_needed(s, numbers[i], limit, separate));
        });
    for (std::thread& t : pool) t.join();
    counted r;
    r.count = count;
    for (std::uint64_t i = 0; i < count; ++i) {
        const int c = curves[i];
        ++r.histogram[static_cast<std::size_t>(c)];
        r.total += c;
        r.worst.emplace_back(c, numbers[i]);
        if (r.worst.size() > 4096) {
            std::sort(r.worst.rbegin(), r.worst.rend());
            r.worst.resize(static_cast<std::size_t>(top));
        }
    }
    std::sort(r.worst.rbegin(), r.worst.rend());
    return r;
}

// A class mod 12 prime to 6, or 0 where c is none.
int class_of(long c) { return c == 1 || c == 5 || c == 7 || c == 11 ? static_cast<int>(c) : 0; }

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t count = 100000, seed = b::default_seed;
    int top = 5, threads = 1, bits = 0, over = -1;
    draw d{1ULL << 31, b::sqrt_max_signed, 0, 0};
    bool separate = true, by_class = false, bad = false;
    const bool ifma = fenjie::best_code_path() == fenjie::code_path::avx512_ifma;
    const bool avx2 = fenjie::best_code_path() == fenjie::code_path::avx2;
    b::sequence s = b::sequence::engine;
    bool batch = false;
    for (int i = 1; i < argc && !bad; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "-n") == 0 && more)
            count = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-s") == 0 && more)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "-t") == 0 && more)
            top = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-j") == 0 && more)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "-b") == 0 && more) {
            bits = std::atoi(argv[++i]);
            bad = bits < 54 || bits > 64;
        } else if (std::strcmp(argv[i], "-c") == 0 && more) {
            char* end = nullptr;
            d.class_p = class_of(std::strtol(argv[++i], &end, 10));
            d.class_q = *end == ',' ? class_of(std::strtol(end + 1, &end, 10)) : d.class_p;
            bad = d.class_p == 0 || d.class_q == 0 || *end != '\0';
        } else if (std::strcmp(argv[i], "--by-class") == 0)
            by_class = true;
        else if (std::strcmp(argv[i], "--over") == 0 && more)
            over = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--fixed") == 0)
            s = b::sequence::fixed;
        else if (std::strcmp(argv[i], "--batch") == 0)
            batch = true;
        else if (std::strcmp(argv[i], "--no-separate") == 0)
            separate = false;
        else
            bad = true;
    }
    if (bad) {
        std::fputs("usage: tail [-n COUNT] [-s SEED] [-b BITS] [-c CLASS[,CLASS]] [--by-class] "
                   "[--over K] [--batch | --fixed] [--no-separate] [-t TOP] [-j THREADS]\n",
                   stderr);
        return 2;
    }
    // The products lie below 2^63 but for -b 64.
    if (s == b::sequence::engine && !batch && ifma && bits != 64) s = b::sequence::alone;
    if (s == b::sequence::engine && !batch && avx2) s = b::sequence::alone_avx2;
    if (bits != 0) {
        // p q has `bits` bits when both lie in [2^((bits-1)/2), 2^(bits/2)).
        d.lo = b::isqrt((1ULL << (bits - 1)) - 1) + 1;  // the least p with p^2 >= 2^(bits-1)
        d.hi = bits == 64 ? 0xffffffffULL : b::isqrt((1ULL << bits) - 1);
    }
    std::printf("sequence %s\n", s == b::sequence::alone        ? "alone"
                                 : s == b::sequence::alone_avx2 ? "alone-avx2"
                                 : s == b::sequence::engine     ? "engine"
                                                                : "fixed");
    auto summary = [&](const counted& r) {
        std::printf("numbers %" PRIu64 " mean %.3f p50 %d p99 %d p99.9 %d p99.99 %d max %d",
                    r.count, r.mean(), r.percentile(0.5), r.percentile(0.99), r.percentile(0.999),
                    r.percentile(0.9999), r.worst.empty() ? 0 : r.worst[0].first);
        if (over >= 0) std::printf(" over %d %" PRIu64, over, r.over(over));
    };
    if (!by_class) {
        const counted r = count_curves(s, d, count, seed, separate, threads, top);
        for (int c = 0; c <= limit; ++c)
            if (r.histogram[static_cast<std::size_t>(c)] != 0)
                std::printf("curves %d numbers %" PRIu64 "\n", c,
                            r.histogram[static_cast<std::size_t>(c)]);
        summary(r);
        std::printf("\n");
        for (std::size_t i = 0; i < r.worst.size() && i < static_cast<std::size_t>(top); ++i)
            std::printf("%" PRIu64 " %d\n", r.worst[i].second, r.worst[i].first);
        return 0;
    }
    d.class_p = d.class_q = 0;
    const counted all = count_curves(s, d, count, seed, separate, threads, top);
    for (const int c : {1, 5, 7, 11, 0}) {
        d.class_p = d.class_q = c;
        const counted r = c == 0 ? all : count_curves(s, d, count, seed, separate, threads, top);
        if (c == 0)
            std::printf("class all ");
        else
            std::printf("class %d ", c);
        summary(r);
        std::printf(" vs_all %+.1f%%\n", 100.0 * (r.mean() / all.mean() - 1.0));
    }
    return 0;
}
