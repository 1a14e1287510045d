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

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "code_paths.hpp"
#include "hard_cases.hpp"
#include "reference.hpp"
#include "run_program.hpp"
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
    };
    for (const auto& c : cases) EXPECT_EQ(as_vector(factorize(c.n)), c.factors) << c.n;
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

}  // namespace
