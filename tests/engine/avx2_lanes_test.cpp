// The AVX2 lanes (src/engine/lanes/avx2/) against the portable code: their
// arithmetic of doubles against plain residues at the edges of its bounds,
// their split's divisors, and factorize_many on their path against the
// portable path's factorize on balanced products of 32 to 52 bits and the
// hard cases.  Skipped, saying why, where the processor lacks AVX2 and FMA;
// the emulated build (tests/CMakeLists.txt) runs them on any processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "balanced_semiprimes.hpp"
#include "code_paths.hpp"
#include "ecm/plan.hpp"
#include "hard_cases.hpp"
#include "lanes/avx2.hpp"
#include "lanes/avx2/arithmetic.hpp"
#include "reference.hpp"
#include "seeded_numbers.hpp"
#include "small_primes/trial_division.hpp"
#include "split/split.hpp"
#include "trial_scan_cases.hpp"
#include <fenjie/factorize.hpp>

namespace {

using fenjie::code_path;
using fenjie::factorization;
using u64 = std::uint64_t;
using i64 = std::int64_t;
using rng = std::mt19937_64;

#ifdef FENJIE_LONG_TESTS
constexpr int scale = 20;
#else
constexpr int scale = 1;
#endif

class Avx2Lanes : public testing::Test {
protected:
    void SetUp() override {
        if (!fenjie::set_code_path(code_path::avx2))
            GTEST_SKIP() << fenjie_test::lacking(code_path::avx2);
    }
    void TearDown() override { fenjie::set_code_path(fenjie::best_code_path()); }
};

std::vector<u64> as_vector(const factorization& f) { return {f.prime, f.prime + f.count}; }

#if defined(FENJIE_AVX2_LANES)

namespace avx2 = fenjie::avx2;

// The sum, difference and product of a and b in each of L's lanes, in the
// arithmetic Ops, each lane modulo n[i].
template <typename L, typename Ops>
[[FENJIE_AVX2]] void lane_operations(const double* n, const double* a, const double* b, double* sum,
                                     double* difference, double* product) {
    double u[fenjie::lanes::most];
    for (int i = 0; i < L::width; ++i) u[i] = 1.0 / n[i];
    const avx2::modulus<L> m{L::load(n), L::load(u)};
    const typename L::vec x = L::load(a), y = L::load(b);
    L::store(sum, Ops::add(x, y, m));
    L::store(difference, Ops::sub(x, y, m));
    L::store(product, Ops::mul(x, y, m));
}

// v mod n in [0, n), for a value of the lanes (an integer, |v| < 2^53).
u64 residue_of(double v, u64 n) {
    const i64 x = static_cast<i64>(v) % static_cast<i64>(n);
    return static_cast<u64>(x < 0 ? x + static_cast<i64>(n) : x);
}

// Against plain residues: each result of the arithmetic an integer of the
// right residue, within the arithmetic's bound, for moduli of every size up
// to 2^bits - 1 (the largest among them, and the least odd ones), and
// operands of every value the arithmetic admits: the largest in magnitude,
// 0, +-1, multiples of a factor of n, random, and near the largest
// magnitude with moduli of the most bits.  `lazy` and `reduced_products`: the
// operands of a product are sums of two reduced values (|v| < 2n in lazy,
// |v| <= 2n in reduced_products) and the sums are not reduced; a product
// comes out reduced, |v| < n in lazy and |v| <= n in reduced_products.
// `reduced`: every value, operand or result, has |v| <= n.
enum class kind { lazy, reduced_products, reduced };
template <typename L, typename Ops>
void expect_lane_arithmetic(kind k, u64 seed) {
    const bool lazy_sums = k != kind::reduced;
    constexpr int w = L::width;
    constexpr int bits = Ops::modulus_bits;
    rng g(seed);
    for (int round = 0; round < 2000 * scale; ++round) {
        double n[fenjie::lanes::most], a[fenjie::lanes::most], b[fenjie::lanes::most];
        u64 nn[fenjie::lanes::most];
        for (int i = 0; i < w; ++i) {
            u64 m =
                fenjie_test::of_bits(g, 2 + static_cast<int>(g() % static_cast<u64>(bits - 1))) | 1;
            // Every fifth round moduli of the most bits and operands in
            // the top quarter of the magnitudes, of each sign, where the
            // bound on the product's quotient is tight.
            const bool edge = round % 5 == 2;
            if (round % 7 == 0) m = (u64{1} << bits) - 1 - 2 * (g() % 4);
            if (round % 11 == 0) m = 3 + 2 * (g() % 4);
            if (edge) m = fenjie_test::of_bits(g, bits) | 1;
            const u64 f = m % 3 == 0 ? 3 : 1;
            nn[i] = m;
            n[i] = static_cast<double>(m);
            const i64 top = k == kind::lazy               ? 2 * static_cast<i64>(m) - 1
                            : k == kind::reduced_products ? 2 * static_cast<i64>(m)
                                                          : static_cast<i64>(m);
            auto value = [&]() -> i64 {
                const i64 sign = g() % 2 ? 1 : -1;
                if (edge) return sign * (top - static_cast<i64>(g() % static_cast<u64>(top / 4)));
                switch (g() % 6) {
                case 0:
                    return 0;
                case 1:
                    return sign;
                case 2:
                    return sign * top;
                case 3:
                    return sign * static_cast<i64>(f * (g() % (m / f)));
                default:
                    return sign *
                           static_cast<i64>(fenjie_test::uniform_in(g, 0, static_cast<u64>(top)));
                }
            };
            a[i] = static_cast<double>(value());
            b[i] = static_cast<double>(value());
        }
        double sum[fenjie::lanes::most], difference[fenjie::lanes::most],
            product[fenjie::lanes::most];
        lane_operations<L, Ops>(n, a, b, sum, difference, product);
        for (int i = 0; i < w; ++i) {
            const u64 m = nn[i];
            const std::string what = "n " + std::to_string(m) + ", a " +
                                     std::to_string(static_cast<i64>(a[i])) + ", b " +
                                     std::to_string(static_cast<i64>(b[i])) + " in lane " +
                                     std::to_string(i) + " of " + std::to_string(w);
            const u64 ra = residue_of(a[i], m), rb = residue_of(b[i], m);
            for (const double v : {sum[i], difference[i], product[i]})
                ASSERT_EQ(v, std::nearbyint(v)) << what << ": not an integer";
            const double bound = static_cast<double>(m);
            ASSERT_LE(std::fabs(product[i]), bound) << what;
            if (k == kind::lazy) {
                ASSERT_LT(std::fabs(product[i]), bound) << what;
            }
            ASSERT_EQ(residue_of(product[i], m), fenjie_test::mulmod(ra, rb, m)) << what;
            ASSERT_EQ(residue_of(sum[i], m), (ra + rb) % m) << what;
            ASSERT_EQ(residue_of(difference[i], m), (ra + m - rb) % m) << what;
            if (!lazy_sums) {
                ASSERT_LE(std::fabs(sum[i]), bound) << what;
                ASSERT_LE(std::fabs(difference[i]), bound) << what;
            }
        }
    }
}

TEST_F(Avx2Lanes, ArithmeticOfEachWidthAgainstPlainResidues) {
    using one = avx2::registers<1>;
    using three = avx2::registers<3>;
    expect_lane_arithmetic<one, avx2::lazy<one>>(kind::lazy, 4);
    expect_lane_arithmetic<three, avx2::lazy<three>>(kind::lazy, 12);
    expect_lane_arithmetic<one, avx2::reduced_products<one>>(kind::reduced_products, 30);
    expect_lane_arithmetic<three, avx2::reduced_products<three>>(kind::reduced_products, 90);
    expect_lane_arithmetic<one, avx2::reduced<one>>(kind::reduced, 40);
    expect_lane_arithmetic<three, avx2::reduced<three>>(kind::reduced, 120);
}

// Fermat's test in the lanes against 2^(n - 1) mod n by plain residues, on
// odd numbers of every size from 3 to 2^52 - 1, primes (which pass),
// products of two primes, and the base-2 pseudoprimes among the hard cases
// (which pass too, though composite).
TEST_F(Avx2Lanes, FermatTestAgainstPlainPowers) {
    rng g(2);
    std::vector<u64> numbers = {3, 5, 341, 561, 2047, 3215031751, (u64{1} << 52) - 1};
    for (const u64 n : fenjie_test::hard_cases(2))
        if (n % 2 == 1 && n > 1 && n < avx2::limit) numbers.push_back(n);
    for (int bits = 2; bits <= 52; ++bits) {
        for (int k = 0; k < 20 * scale; ++k) numbers.push_back(fenjie_test::of_bits(g, bits) | 1);
        if (bits >= 3) numbers.push_back(fenjie_test::primes_above(u64{1} << (bits - 1), 1)[0]);
    }
    for (int bits = 8; bits <= 52; bits += 4)
        for (const u64 n : fenjie_test::balanced_semiprimes(bits, 4, g)) numbers.push_back(n);
    while (numbers.size() % avx2::fermat_width != 0) numbers.push_back(numbers[0]);
    int passed = 0;
    for (std::size_t at = 0; at < numbers.size(); at += avx2::fermat_width) {
        bool composite[avx2::fermat_width];
        avx2::fermat_composites(numbers.data() + at, composite);
        for (int i = 0; i < avx2::fermat_width; ++i) {
            const u64 n = numbers[at + static_cast<std::size_t>(i)];
            ASSERT_EQ(composite[i], fenjie_test::powmod(2, n - 1, n) != 1) << n;
            passed += !composite[i];
        }
    }
    EXPECT_GT(passed, 40);  // the primes among them
}

// Trial division's search in the lanes (avx2::trial_scan) against plain
// division, on the cases of trial_scan_cases.hpp.
TEST_F(Avx2Lanes, TrialScanAgainstPlainDivision) {
    fenjie_test::expect_trial_scan_as_plain_division(
        [](u64 n, std::size_t i, std::size_t end) { return avx2::trial_scan(n, i, end); });
}

// Products of three or four primes from just above the trial table (36 to
// 48 bits), a prime repeated or not: their curves' orders are often smooth,
// so that a curve finds every factor at once and the careful rerun runs.
std::vector<u64> products_of_small_primes() {
    const std::vector<u64> p = fenjie_test::primes_above(fenjie::trial_bound, 8);
    std::vector<u64> v;
    for (std::size_t a = 0; a < 8; ++a)
        for (std::size_t b = a; b < 8; ++b)
            for (std::size_t c = b; c < 8; ++c) {
                v.push_back(p[a] * p[b] * p[c]);
                if (c < 4) v.push_back(p[a] * p[b] * p[c] * p[0]);
            }
    return v;
}

// Odd composites below avx2::limit with no prime factor below trial_bound,
// as ecm_split takes them: balanced products of 35 to 52 bits, and the
// products of small primes.
std::vector<u64> lane_composites(u64 seed) {
    rng g(seed);
    std::vector<u64> v = products_of_small_primes();
    for (int bits = 35; bits <= avx2::modulus_bits; ++bits)
        for (const u64 n : fenjie_test::balanced_semiprimes(bits, 20 * scale, g)) v.push_back(n);
    std::shuffle(v.begin(), v.end(), g);
    return v;
}

// Each divisor proper, for counts around the lanes' width and with few
// curves before rho, so that the last resort runs too; the numbers
// shuffled, and in order of size, so that rounds of numbers of one size
// run in each arithmetic the sizes take, in every width.
TEST_F(Avx2Lanes, SplitGivesProperDivisors) {
    std::vector<u64> by_size = lane_composites(51);
    std::sort(by_size.begin(), by_size.end());
    for (const std::vector<u64>& numbers : {lane_composites(51), by_size})
        for (const int curves : {1, 3, fenjie::curves_before_rho})
            for (const int count : {1, 11, 12, 13, 250}) {
                std::vector<u64> d(static_cast<std::size_t>(count));
                for (std::size_t at = 0; at + static_cast<std::size_t>(count) <= numbers.size();
                     at += static_cast<std::size_t>(count)) {
                    avx2::ecm_split(fenjie::plan_for<40, 1200>, numbers.data() + at, d.data(),
                                    count, curves);
                    for (std::size_t i = 0; i < d.size(); ++i) {
                        const u64 n = numbers[at + i];
                        ASSERT_TRUE(d[i] > 1 && d[i] < n && n % d[i] == 0)
                            << n << " gave " << d[i] << ", " << curves << " curves, batch of "
                            << count;
                    }
                }
            }
}

#endif

// On the AVX2 path, factorize_many in batches of several sizes (one number,
// fewer than a round's lanes, a round and one more, a batch of parts of
// every size) and factorize against the portable path's factorize, on
// balanced products of 32 to 64 bits (those from 2^52 in the lanes of 64-bit
// words, those from 2^63 in the scalar curves), products of small primes,
// and the hard cases.
TEST_F(Avx2Lanes, AnswersAgreeWithThePortablePath) {
    rng g(52);
    std::vector<u64> numbers = fenjie_test::hard_cases(52);
    for (int bits = 32; bits <= 64; ++bits)
        for (const u64 n :
             fenjie_test::balanced_semiprimes(bits, (bits <= 52 ? 40 : 20) * scale, g))
            numbers.push_back(n);
    const std::vector<u64> p = fenjie_test::primes_above(fenjie::trial_bound, 6);
    for (std::size_t a = 0; a < 6; ++a)
        for (std::size_t b = a; b < 6; ++b)
            for (std::size_t c = b; c < 6; ++c) numbers.push_back(p[a] * p[b] * p[c]);
    std::shuffle(numbers.begin(), numbers.end(), g);

    fenjie::set_code_path(code_path::portable);
    std::vector<std::vector<u64>> expected;
    for (const u64 n : numbers) expected.push_back(as_vector(fenjie::factorize(n)));
    fenjie::set_code_path(code_path::avx2);

    int faults = 0;
    for (std::size_t i = 0; i < numbers.size() && faults < 10; ++i) {
        const bool ok = as_vector(fenjie::factorize(numbers[i])) == expected[i];
        EXPECT_TRUE(ok) << "factorize(" << numbers[i] << ") on the avx2 path";
        faults += !ok;
    }
    for (const std::size_t cut :
         {std::size_t{1}, std::size_t{11}, std::size_t{13}, std::size_t{300}, numbers.size()}) {
        std::vector<factorization> out(numbers.size());
        for (std::size_t i = 0; i < numbers.size(); i += cut)
            fenjie::factorize_many(numbers.data() + i, std::min(cut, numbers.size() - i),
                                   out.data() + i);
        for (std::size_t i = 0; i < numbers.size() && faults < 10; ++i) {
            const bool ok = as_vector(out[i]) == expected[i];
            EXPECT_TRUE(ok) << "factorize_many in batches of " << cut << ": " << numbers[i];
            faults += !ok;
        }
    }
}

}  // namespace
