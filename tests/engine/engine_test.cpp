// The factorisation engine against two independent references: a sieve of
// Eratosthenes over a whole small range, and coreutils `factor` on the hard
// cases (tests/common/hard_cases.hpp) and on seeded random samples.
//
// A list of factors is the factorisation of n exactly when it is ascending,
// every entry is prime and the product is n (unique factorisation), so the
// sieve check needs no second factoriser.  Above the sieve's range `factor`
// gives the expected list.
//
// Every test runs on each code path (code_paths.hpp), and the tests against
// `factor` give each sample to factorize_many as well, in batches of every
// size the lanes handle differently.
//
// Built with FENJIE_LONG_TESTS, the sweeps are longer: the range to 2^26 and
// a few million random numbers.
#include <gtest/gtest.h>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#include <sys/mman.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "balanced_semiprimes.hpp"
#include "code_paths.hpp"
#include "hard_cases.hpp"
#include "reference.hpp"
#include "run_program.hpp"
#include "seeded_numbers.hpp"
#include "small_primes/trial_division.hpp"
#include <fenjie/factorize.hpp>

namespace {

using fenjie::factorization;
using fenjie::factorize;
using fenjie::factorize_many;
using fenjie::is_prime;
using u64 = std::uint64_t;

#ifdef FENJIE_LONG_TESTS
constexpr bool long_run = true;
#else
constexpr bool long_run = false;
#endif

constexpr u64 sieve_limit = long_run ? u64{1} << 26 : u64{1} << 21;
constexpr int random_sample = long_run ? 3'000'000 : 30'000;
constexpr int uniform_sample = long_run ? 2'000'000 : 20'000;

std::vector<u64> as_vector(const factorization& f) { return {f.prime, f.prime + f.count}; }

// Factors every number in `numbers` with coreutils factor, in one run.
std::vector<std::vector<u64>> factor_oracle(const std::vector<u64>& numbers) {
    std::string input;
    for (u64 n : numbers) input += std::to_string(n) + '\n';
    const auto r = fenjie_test::run_program({"factor"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<u64>> lists;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(line.find(':') + 1));
        std::vector<u64> list;
        for (u64 p; words >> p;) list.push_back(p);
        lists.push_back(list);
    }
    return lists;
}

// The tests against `factor` are skipped, by name, where it is missing.
class factor_installed : public testing::Test {
protected:
    void SetUp() override {
        static const bool found = fenjie_test::run_program({"factor"}, "6\n").out == "6: 2 3\n";
        if (!found) GTEST_SKIP() << "coreutils factor not installed: no oracle";
    }
};
class AgainstFactor : public fenjie_test::on_each_path_of<factor_installed> {};
FENJIE_ON_EACH_PATH(AgainstFactor);

class Engine : public fenjie_test::on_each_path {};
FENJIE_ON_EACH_PATH(Engine);

// Checks factorize and is_prime on every number against `factor`, and
// factorize_many on the whole sample, cut into batches of 1, 7, 64 and 65
// numbers in turn: a batch takes up to 64 numbers, the lanes eight at a
// time, so each cut leaves a different mixture to the lanes.
void expect_agrees_with_factor(const std::vector<u64>& numbers) {
    const auto expected = factor_oracle(numbers);
    ASSERT_EQ(expected.size(), numbers.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < numbers.size() && mismatches < 10; ++i) {
        const u64 n = numbers[i];
        const bool ok = as_vector(factorize(n)) == expected[i];
        EXPECT_TRUE(ok) << "factorize(" << n << ")";
        EXPECT_EQ(is_prime(n), expected[i].size() == 1 && expected[i][0] == n)
            << "is_prime(" << n << ")";
        mismatches += !ok;
    }
    std::vector<factorization> out(numbers.size());
    constexpr std::size_t cuts[] = {1, 7, 64, 65};
    for (std::size_t i = 0, k = 0; i < numbers.size(); k = (k + 1) % std::size(cuts)) {
        const std::size_t size = std::min(cuts[k], numbers.size() - i);
        factorize_many(numbers.data() + i, size, out.data() + i);
        i += size;
    }
    mismatches = 0;
    for (std::size_t i = 0; i < numbers.size() && mismatches < 10; ++i) {
        const bool ok = as_vector(out[i]) == expected[i];
        EXPECT_TRUE(ok) << "factorize_many, " << numbers[i] << " at " << i;
        mismatches += !ok;
    }
}

TEST_P(Engine, NoFactorsBelowTwo) {
    EXPECT_EQ(factorize(0).count, 0);
    EXPECT_EQ(factorize(1).count, 0);
    EXPECT_FALSE(is_prime(0));
    EXPECT_FALSE(is_prime(1));
}

TEST_P(Engine, EveryNumberOfTheSieveRange) {
    const std::vector<bool> prime = fenjie_test::prime_sieve(sieve_limit);
    for (u64 n = 2; n < sieve_limit; ++n) {
        const factorization f = factorize(n);
        u64 product = 1;
        bool ok = f.count > 0;
        for (int i = 0; i < f.count && ok; ++i) {
            ok = prime[f.prime[i]] && (i == 0 || f.prime[i - 1] <= f.prime[i]);
            product *= f.prime[i];
        }
        ASSERT_TRUE(ok && product == n) << "factorize(" << n << ")";
        ASSERT_EQ(is_prime(n), prime[n]) << "is_prime(" << n << ")";
    }
}

// The table of small numbers fills a piece at a time, in ascending order,
// as numbers past the filled pieces come; until it reaches them, trial
// division answers.  So numbers taken from the top of its range down, in
// a process that has factorised nothing small yet (ctest runs each test
// alone), reach the trial division first and then the pieces as they are
// filled; and four threads at once, each down its own part of the range,
// contend to fill the pieces (the tsan preset checks that they do so
// without a race).  Every answer must be the sieve's.
TEST_P(Engine, SmallNumbersWhileTheTableFills) {
    constexpr u64 top = u64{1} << 20;
    const std::vector<bool> prime = fenjie_test::prime_sieve(top);
    auto check = [&](u64 from, u64 to, bool& ok) {  // from > to, down
        ok = true;
        for (u64 n = from; n > to && ok; --n) {
            const factorization f = factorize(n);
            u64 product = 1;
            for (int i = 0; i < f.count && ok; ++i) {
                ok = prime[f.prime[i]] && (i == 0 || f.prime[i - 1] <= f.prime[i]);
                product *= f.prime[i];
            }
            ok = ok && f.count > 0 && product == n && is_prime(n) == prime[n];
        }
    };
    bool ok[4];
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back(check, top - 1 - u64(k) * 200000, top - 1 - u64(k) * 200000 - 50000,
                             std::ref(ok[k]));
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(ok[k]) << "thread " << k;
    bool all = false;
    check(top - 1, 1, all);
    EXPECT_TRUE(all);
}

// Known values, so that a fault shared by the engine and the oracle's
// harness still shows.
TEST_P(Engine, KnownFactorisations) {
    const struct {
        u64 n;
        std::vector<u64> factors;
    } cases[] = {
        {30, {2, 3, 5}},
        {9223372036854775807u, {7, 7, 73, 127, 337, 92737, 649657}},    // 2^63 - 1
        {18446744073709551615u, {3, 5, 17, 257, 641, 65537, 6700417}},  // 2^64 - 1
        {9223372036854775808u, std::vector<u64>(63, 2)},                // 2^63
        {13835058055282163712u,
         [] {  // 3 * 2^62: 63 factors, the most, with an odd one
             std::vector<u64> f(62, 2);
             f.push_back(3);
             return f;
         }()},
        {9223372036854775783u, {9223372036854775783u}},    // the largest prime below 2^63
        {18446744073709551557u, {18446744073709551557u}},  // the largest prime below 2^64
        {8589934622u, {2, 4294967311u}},
        {1000000016000000063u, {1000000007, 1000000009}},
        {9223371994482243049u, {3037000493u, 3037000493u}},
        {3825123056546413051u, {149491, 747451, 34233211}},  // strong pseudoprime to bases 2..23
        {4759123141u, {48781, 97561}},                       // strong pseudoprime to 2, 7 and 61
        // Balanced products whose curves split them late (90 to 118
        // curves near 2^64, 39 at 53 bits, in the sequences the engine
        // had when they were found): the far end of the tail.
        {15795271612380376033u, {3767483171u, 4192526123u}},
        {13051539823204508173u, {3138653471u, 4158324563u}},
        {18407990057699129023u, {4290240569u, 4290666167u}},
        {17400701532135177901u, {4130747111u, 4212482891u}},
        {16917992446643907349u, {4111005911u, 4115292659u}},
        {7194262266919342309u, {2582380439u, 2785903331u}},
        {2074697303510550577u, {1385823371u, 1497086387u}},
        {6743790004125469u, {76846907u, 87756167u}},
    };
    for (const auto& c : cases) EXPECT_EQ(as_vector(factorize(c.n)), c.factors) << c.n;
}

// Balanced products just below and above each size where split() changes
// its method or its settings (split/split.cpp): Hart's steps and their
// count, the curves' bounds, the lanes.  Each product's primes are known,
// so the answer is too; factorize_many gets them as one batch.
TEST_P(Engine, BalancedProductsEitherSideOfEachSplitBoundary) {
    std::mt19937_64 rng(31);
    std::vector<u64> numbers;
    std::vector<std::vector<u64>> expected;
    for (const int bits :
         {29, 30, 34, 35, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50, 51, 52, 53, 54}) {
        const int a = bits / 2, b = bits - a;
        auto prime_of = [&](int k) {
            for (;;) {
                const u64 x = (u64{1} << (k - 1)) | (rng() & ((u64{1} << (k - 1)) - 1)) | 1;
                if (fenjie_test::prime_by_trial(x)) return x;
            }
        };
        for (int found = 0; found < 40;) {
            const u64 p = prime_of(a), q = prime_of(b);
            if (std::bit_width(p * q) != static_cast<unsigned>(bits)) continue;
            numbers.push_back(p * q);
            expected.push_back({std::min(p, q), std::max(p, q)});
            ++found;
        }
    }
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(as_vector(factorize(numbers[i])), expected[i]) << numbers[i];
    std::vector<factorization> out(numbers.size());
    factorize_many(numbers.data(), numbers.size(), out.data());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(as_vector(out[i]), expected[i]) << "factorize_many, " << numbers[i];
}

// The hard cases: those the benchmarks time, from their default seed, and
// those only the tests reach for, up to 2^64 - 1.
TEST_P(AgainstFactor, HardCasesAgreeWithFactor) {
    std::vector<u64> v = fenjie_test::hard_cases(20261222);
    const std::vector<u64> more = fenjie_test::more_hard_cases();
    v.insert(v.end(), more.begin(), more.end());
    expect_agrees_with_factor(v);
}

// Random numbers of every size from 2 to 64 bits, and balanced products of
// two random primes of every size, from a fixed seed: the engine's methods
// change with size, and each size is reached.
TEST_P(AgainstFactor, SeededRandomSampleAgreesWithFactor) {
    std::mt19937_64 rng(20261222);
    std::vector<u64> v;
    for (int i = 0; i < random_sample; ++i) {
        const int bits = 2 + static_cast<int>(rng() % 63);
        const u64 top = u64{1} << (bits - 1);
        v.push_back(top | (rng() & (top - 1)));
    }
    for (int i = 0; i < random_sample / 10; ++i) {
        const int bits = 8 + static_cast<int>(rng() % 25);  // each prime 8..32 bits
        const u64 top = u64{1} << (bits - 1);
        auto random_prime = [&] {
            for (;;) {
                const u64 p = top | (rng() & (top - 1)) | 1;
                if (is_prime(p)) return p;
            }
        };
        v.push_back(random_prime() * random_prime());
    }
    expect_agrees_with_factor(v);
}

// Uniform random numbers in [2, 2^63 - 1], the range fenjie reads, from a
// fixed seed: the mix of rests that trial division leaves in practice.
TEST_P(AgainstFactor, SeededUniform63BitSampleAgreesWithFactor) {
    std::mt19937_64 rng(63);
    std::vector<u64> v;
    while (v.size() < uniform_sample) {
        const u64 n = rng() >> 1;
        if (n >= 2) v.push_back(n);
    }
    expect_agrees_with_factor(v);
}

// --- The stack ----------------------------------------------------------------
// factorize and factorize_many run in 64 KiB of stack on every path
// (include/fenjie/factorize.hpp): each runs here on a thread whose whole
// stack is 64 KiB, with a megabyte that faults below it, so that a call
// that goes deeper stops the test at once (a frame larger than a guard
// page could jump one).  The inputs reach each path's deepest frames:
// a batch of 1024 numbers with parts of every size for the lanes (63-bit
// balanced products, 53 to 62 and 39 to 52 bits), 64-bit products and
// numbers near 2^64 split one at a time in exact arithmetic, and products
// of three primes just above the trial bound, whose curves find every
// factor at once and are rerun carefully.  The answers must be those of
// the same calls on the test's own thread.
//
// Skipped where the bound does not apply: under AddressSanitizer, whose
// redzones around every local array and whose own frames make the same
// calls several times deeper; in builds without optimisation, whose
// frames keep every temporary (the bound is that of the engine as its
// build optimises it); and on the lanes' path where they are emulated
// (FENJIE_IFMA_EMULATED), whose portable intrinsics keep every vector in
// memory (a round of sixteen 63-bit lanes alone takes over a megabyte
// there): the bound is that of the lanes' own instructions.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENJIE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FENJIE_TEST_ASAN 1
#endif

constexpr std::size_t promised_stack = 64 * 1024;

// Runs fn on a thread whose stack is promised_stack bytes, and returns
// how many of them it touched (the thread's own start counted), or
// nullopt where this platform cannot make such a thread.
template <typename Fn>
std::optional<std::size_t> on_small_stack(Fn fn) {
#if defined(__unix__) || defined(__APPLE__)
    constexpr std::size_t guard = std::size_t{1} << 20;
    void* const region =
        mmap(nullptr, guard + promised_stack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return std::nullopt;
    unsigned char* const stack = static_cast<unsigned char*>(region) + guard;
    if (mprotect(stack, promised_stack, PROT_READ | PROT_WRITE) != 0) return std::nullopt;
    std::memset(stack, 0xa5, promised_stack);  // what a byte untouched still holds
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, promised_stack);
    pthread_t thread;
    auto run = [](void* f) -> void* {
        (*static_cast<Fn*>(f))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, run, &fn) == 0;
    pthread_attr_destroy(&attr);
    if (started) pthread_join(thread, nullptr);
    std::size_t untouched = 0;
    while (untouched < promised_stack && stack[untouched] == 0xa5) ++untouched;
    munmap(region, guard + promised_stack);
    if (!started) return std::nullopt;
    return promised_stack - untouched;
#else
    (void)fn;
    return std::nullopt;
#endif
}

TEST_P(Engine, RunsInSixtyFourKiBOfStack) {
#if defined(FENJIE_TEST_ASAN)
    GTEST_SKIP() << "AddressSanitizer's redzones and frames: the bound is the plain engine's";
#elif !defined(__OPTIMIZE__)
    GTEST_SKIP() << "a build without optimisation: the bound is the optimised engine's";
#else
#if defined(FENJIE_IFMA_EMULATED) || defined(FENJIE_AVX2_EMULATED)
    if (GetParam() != fenjie::code_path::portable)
        GTEST_SKIP() << "the lanes emulated keep their vectors in memory: the bound is the native "
                        "lanes'";
#endif
    std::mt19937_64 g(64);
    std::vector<u64> batch;
    for (const int bits : {63, 63, 63, 62, 61, 60, 58, 56, 54, 53, 52, 50, 48, 45, 42, 40})
        for (const u64 n : fenjie_test::balanced_semiprimes(bits, bits == 63 ? 120 : 40, g))
            batch.push_back(n);
    const std::vector<u64> small = fenjie_test::primes_above(fenjie::trial_bound, 6);
    for (std::size_t k = 0; k + 2 < small.size(); ++k)
        batch.push_back(small[k] * small[k + 1] * small[k + 2]);
    for (const u64 n : fenjie_test::balanced_semiprimes(64, 8, g)) batch.push_back(n);
    for (u64 n = ~u64{0}; batch.size() < 1024; n -= 2) batch.push_back(n);
    std::shuffle(batch.begin(), batch.end(), g);
    const std::vector<u64> alone = {batch[0],
                                    fenjie_test::balanced_semiprimes(63, 1, g)[0],
                                    fenjie_test::balanced_semiprimes(52, 1, g)[0],
                                    fenjie_test::balanced_semiprimes(64, 1, g)[0],
                                    small[0] * small[1] * small[2],
                                    18446744073709551557u};

    std::vector<factorization> many(batch.size()), one(alone.size());
    const auto used = on_small_stack([&] {
        factorize_many(batch.data(), batch.size(), many.data());
        for (std::size_t i = 0; i < alone.size(); ++i) one[i] = factorize(alone[i]);
    });
    if (!used) GTEST_SKIP() << "no thread of a chosen stack on this platform";
    std::cout << "[ stack    ] " << *used << " of " << promised_stack << " bytes touched\n";

    std::vector<factorization> expected(batch.size());
    factorize_many(batch.data(), batch.size(), expected.data());
    for (std::size_t i = 0; i < batch.size(); ++i)
        ASSERT_EQ(as_vector(many[i]), as_vector(expected[i])) << "factorize_many, " << batch[i];
    for (std::size_t i = 0; i < alone.size(); ++i)
        EXPECT_EQ(as_vector(one[i]), as_vector(factorize(alone[i])))
            << "factorize(" << alone[i] << ")";
#endif
}

// The two-word entries on the same thread of 64 KiB: a balanced product
// of 128 bits, which the curves' stage 2 takes apart with its largest
// table, primes near 2^128 (Baillie-PSW) and 2^81 (thirteen bases), 2^127
// with its 127 factors, and products whose parts go back to the one-word
// engine.
TEST(TwoWords, RunInSixtyFourKiBOfStack) {
#if defined(FENJIE_TEST_ASAN)
    GTEST_SKIP() << "AddressSanitizer's redzones and frames: the bound is the plain engine's";
#elif !defined(__OPTIMIZE__)
    GTEST_SKIP() << "a build without optimisation: the bound is the optimised engine's";
#else
    using fenjie::uint128;
    const auto wide_number = [](u64 high, u64 low) { return uint128{high} << 64 | low; };
    const uint128 numbers[] = {
        // 18446744073709551557 * 18446744073709551533, two primes below 2^64
        wide_number(0xffffffffffffff72u, 0x0000000000001321u),
        wide_number(0xffffffffffffffffu, 0xffffffffffffff61u),  // 2^128 - 159, prime
        wide_number(0x1u, 0x000000000000000du) * 1000003u,      // (2^64 + 13) * 1000003
        uint128{1} << 127,
        wide_number(0x2bf0u, 0x3a9bd1c8ea4f38c5u),  // about 2^81.5
        ~uint128{0}};
    std::vector<fenjie::factorization128> got(std::size(numbers));
    const auto used = on_small_stack([&] {
        for (std::size_t i = 0; i < std::size(numbers); ++i)
            got[i] = fenjie::factorize128(numbers[i]);
    });
    if (!used) GTEST_SKIP() << "no thread of a chosen stack on this platform";
    std::cout << "[ stack    ] " << *used << " of " << promised_stack << " bytes touched\n";
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const fenjie::factorization128 expected = fenjie::factorize128(numbers[i]);
        ASSERT_EQ(got[i].count, expected.count);
        uint128 product = 1;
        for (int k = 0; k < got[i].count; ++k) {
            EXPECT_EQ(got[i].prime[k], expected.prime[k]);
            product *= got[i].prime[k];
        }
        EXPECT_EQ(product, numbers[i]);
    }
#endif
}

}  // namespace
