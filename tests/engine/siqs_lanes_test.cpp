// The quadratic sieve's passes over each polynomial, on the portable path
// and in the AVX2 lanes: the candidates' scan against every byte of the
// interval, the primes matched at a position (and their logarithms' sum)
// against the roots themselves, the roots' move to the next polynomial
// against its meaning, and the whole split, which must come out the same
// on both paths since they find the same relations in the same order.
// The AVX2 cases are skipped, saying why, where the processor lacks AVX2;
// the emulated build runs them on any processor.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "code_paths.hpp"
#include "lanes/avx2.hpp"
#include "reference.hpp"
#include "siqs/factor_base.hpp"
#include "siqs/polynomial.hpp"
#include "siqs/relations.hpp"
#include "siqs/sieve.hpp"
#include "siqs/siqs.hpp"
#include "siqs/workspace.hpp"
#include <fenjie/factorize.hpp>

namespace {

namespace siqs = fenjie::siqs;
using fenjie::code_path;
using siqs::u128;
using u64 = std::uint64_t;

// The paths to try: the portable one always, the lanes where they run.
std::vector<bool> lane_choices() {
    std::vector<bool> choices = {false};
    if (fenjie::avx2::compiled && fenjie::set_code_path(code_path::avx2)) choices.push_back(true);
    fenjie::set_code_path(fenjie::best_code_path());
    return choices;
}

// Puts the engine on the lanes' path, or the portable one, for its life.
class on_path {
public:
    explicit on_path(bool lanes) {
        EXPECT_TRUE(fenjie::set_code_path(lanes ? code_path::avx2 : code_path::portable));
        EXPECT_EQ(fenjie::avx2::sieve_in_use(), lanes);
    }
    ~on_path() { fenjie::set_code_path(fenjie::best_code_path()); }
    on_path(const on_path&) = delete;
    on_path& operator=(const on_path&) = delete;
};

siqs::workspace w;  // too large for a stack

// Every byte of the interval at or above 128 is found, in order, for an
// interval of each length the table uses (the largest the workspace holds), with candidates at the ends of
// the 64-byte blocks the scan ors together, runs of them across a block's
// end, and bytes just below 128, which are not candidates; and a capacity
// smaller than the candidates keeps the first ones.
TEST(SiqsLanes, ScanFindsEveryByteAtOrAbove128) {
    std::mt19937_64 g(64);
    for (const bool lanes : lane_choices())
        for (const int half : {4096, 8192, siqs::max_interval / 2}) {
            const on_path path(lanes);
            siqs::problem pr{};
            pr.half = half;
            pr.lanes = lanes;
            const int length = 2 * half;
            for (int i = 0; i < length; ++i) w.sieve[i] = static_cast<std::uint8_t>(g() % 128);
            for (const int i : {0, 63, 64, 127, 128, 1000, length - 64, length - 1})
                w.sieve[i] = static_cast<std::uint8_t>(128 + g() % 100);
            for (int i = 250; i < 330; ++i) w.sieve[i] = 128;
            for (int k = 0; k < 40; ++k) w.sieve[g() % static_cast<u64>(length)] = 200;
            w.sieve[2000] = 127;
            std::vector<std::uint16_t> expected;
            for (int i = 0; i < length; ++i)
                if (w.sieve[i] >= 128) expected.push_back(static_cast<std::uint16_t>(i));
            const std::string what = (lanes ? "lanes, " : "portable, ") + std::to_string(length);
            std::vector<std::uint16_t> found(siqs::max_candidates);
            const int count = siqs::gather_candidates(w, pr, found.data(), siqs::max_candidates);
            found.resize(static_cast<std::size_t>(count));
            EXPECT_EQ(found, expected) << what;
            const int few = siqs::gather_candidates(w, pr, found.data(), 5);
            ASSERT_EQ(few, 5) << what;
            found.resize(5);
            EXPECT_EQ(found, std::vector<std::uint16_t>(expected.begin(), expected.begin() + 5))
                << what;
        }
}

// The sieve, against its meaning: every byte of the interval ends at its
// start plus the rounded logarithm of each prime from sieve_start on with
// a root at that position mod p (once where its two roots are one), and
// A's primes (no_root) add nothing.  Factor bases from a few primes to the
// largest, whose largest primes pass an eighth of the interval (their
// loops of whole steps run once or twice), roots 0 and p - 1 (whose last
// hit falls just inside or just past the end), every length the
// workspace holds, and a first sieved index inside a block of primes.
TEST(SiqsSieve, AddsEachPrimesLogarithmAtEachOfItsRoots) {
    std::mt19937_64 g(8);
    const u128 n = (u128{0xfedcba9876543211ull} << 64) | 0x0123456789abcdefull;
    for (const int half : {4096, siqs::max_interval / 2})
        for (const int wanted : {10, 100, siqs::max_primes})
            for (const int first : {2, 7}) {
                siqs::problem pr{};
                pr.half = half;
                pr.size = siqs::build_factor_base(w, n, 1, wanted);
                ASSERT_EQ(pr.size, wanted);
                pr.sieve_start = first;
                siqs::set_sieve_steps(w, pr);
                for (int j = 2; j < pr.size; ++j) {
                    const std::uint32_t p = w.prime[j];
                    const u64 kind = g() % 8;
                    const std::uint16_t r1 = static_cast<std::uint16_t>(kind == 3   ? 0
                                                                        : kind == 4 ? p - 1
                                                                                    : g() % p);
                    w.root1[j] = kind == 0 ? siqs::no_root : r1;
                    w.root2[j] = kind == 0   ? siqs::no_root
                                 : kind == 1 ? r1
                                 : kind == 2 ? static_cast<std::uint16_t>(p - 1 - r1)
                                             : static_cast<std::uint16_t>(g() % p);
                }
                const std::uint8_t start = static_cast<std::uint8_t>(60 + g() % 20);
                siqs::sieve_polynomial(w, pr, start);
                const int length = 2 * half;
                int wrong = 0;
                for (int i = 0; i < length; ++i) {
                    int expected = start;
                    for (int j = first; j < pr.size; ++j) {
                        const std::uint32_t p = w.prime[j];
                        const std::uint32_t r1 = w.root1[j], r2 = w.root2[j];
                        if (r1 == siqs::no_root) continue;
                        const std::uint32_t at = static_cast<std::uint32_t>(i) % p;
                        if (at == r1 || at == r2) expected += w.logp[j];
                    }
                    if (w.sieve[i] != static_cast<std::uint8_t>(expected) && ++wrong <= 5)
                        ADD_FAILURE() << pr.size << " primes from " << first << ", length "
                                      << length << ": byte " << i << " is " << int{w.sieve[i]}
                                      << ", not " << (expected & 0xff);
                }
                EXPECT_EQ(wrong, 0);
            }
}

// The masks of the primes matched at a position, and the sum of their
// rounded logarithms, against the definition:
// bit j is set exactly when p_j divides (i + p_j - r) mod 2^16 for one of
// its roots r, which for a root r < p_j says i = r (mod p_j), and for
// no_root (A's primes) says i = -1 (mod p_j).  Roots of every kind (two,
// one repeated, none), positions at both ends of the interval and on the
// roots themselves, factor bases of every size up to the largest, whose
// last group of 32 the padding fills; -1, 2 and the padding never match.
TEST(SiqsLanes, MasksMatchTheRootsOnEveryPath) {
    std::mt19937_64 g(32);
    const u128 n = (u128{0xfedcba9876543211ull} << 64) | 0x0123456789abcdefull;
    for (const bool lanes : lane_choices())
        for (const int wanted : {10, 31, 32, 33, 100, siqs::max_primes}) {
            const on_path path(lanes);
            siqs::problem pr{};
            pr.lanes = lanes;
            pr.size = siqs::build_factor_base(w, n, 1, wanted);
            ASSERT_EQ(pr.size, wanted);
            for (int j = 2; j < pr.size; ++j) {
                const std::uint32_t p = w.prime[j];
                const std::uint16_t r1 = static_cast<std::uint16_t>(g() % p);
                const u64 kind = g() % 8;
                w.root1[j] = kind == 0 ? siqs::no_root : r1;
                w.root2[j] = kind == 0   ? siqs::no_root
                             : kind == 1 ? r1
                                         : static_cast<std::uint16_t>(g() % p);
            }
            std::vector<std::uint32_t> positions = {0, 1, siqs::max_interval - 1};
            for (int k = 0; k < 200; ++k) {
                const int j = 2 + static_cast<int>(g() % static_cast<u64>(pr.size - 2));
                const std::uint32_t p = w.prime[j];
                if (w.root1[j] != siqs::no_root)
                    positions.push_back((w.root1[j] + p * static_cast<std::uint32_t>(g() % 4)) %
                                        siqs::max_interval);
                positions.push_back(static_cast<std::uint32_t>(g() % siqs::max_interval));
            }
            for (const std::uint32_t i : positions) {
                std::uint32_t masks[siqs::max_padded / 32];
                const int sum = siqs::candidate_masks(w, pr, i, masks);
                int expected_sum = 0;
                for (int j = 0; j < 32 * ((pr.size + 31) / 32); ++j) {
                    bool expected = false;
                    if (j >= 2 && j < pr.size)
                        for (const std::uint16_t r : {w.root1[j], w.root2[j]})
                            expected =
                                expected || ((i + w.prime[j] - r) & 0xffffu) % w.prime[j] == 0;
                    if (expected) expected_sum += w.logp[j];
                    EXPECT_EQ(((masks[j / 32] >> (j % 32)) & 1) != 0, expected)
                        << (lanes ? "lanes" : "portable") << ", " << pr.size << " primes, position "
                        << i << ", prime index " << j;
                }
                EXPECT_EQ(sum, expected_sum) << (lanes ? "lanes" : "portable") << ", " << pr.size
                                             << " primes, position " << i;
            }
        }
}

// The roots' move to the next B, against what it means: a root of Q(x) is
// (+-t - B) / A mod p, so where B rises by 2 B_v each root falls by
// delta = 2 B_v / A mod p, and where it falls they rise, staying below p;
// A's roots stay no_root.  Both signs, factor bases that end inside and
// at the end of a block of sixteen lanes, deltas 0 and p - 1, roots 0 and
// p - 1.
TEST(SiqsLanes, RootsMoveByTheirDeltaOnEveryPath) {
    std::mt19937_64 g(16);
    const u128 n = (u128{0xfedcba9876543211ull} << 64) | 0x0123456789abcdefull;
    for (const bool lanes : lane_choices())
        for (const int wanted : {5, 17, 18, 34, 100, siqs::max_primes}) {
            const on_path path(lanes);
            siqs::problem pr{};
            pr.lanes = lanes;
            pr.size = siqs::build_factor_base(w, n, 1, wanted);
            ASSERT_EQ(pr.size, wanted);
            pr.s = 2;
            for (int index = 1; index < 8; ++index) {
                siqs::polynomial poly{};
                poly.a = 1;
                poly.index = index - 1;
                for (int l = 0; l < siqs::max_a_primes; ++l) poly.b_l[l] = 1;
                poly.a_index[0] = 2;
                poly.a_index[1] = pr.size - 1;
                std::uint16_t old1[siqs::max_primes], old2[siqs::max_primes],
                    delta[siqs::max_primes];
                const int v = __builtin_ctz(static_cast<unsigned>(index));
                for (int j = 2; j < pr.size; ++j) {
                    const std::uint32_t p = w.prime[j];
                    const u64 kind = g() % 4;
                    old1[j] = static_cast<std::uint16_t>(kind == 0   ? 0
                                                         : kind == 1 ? p - 1
                                                                     : g() % p);
                    old2[j] = static_cast<std::uint16_t>(g() % p);
                    delta[j] = static_cast<std::uint16_t>(kind == 0   ? p - 1
                                                          : kind == 1 ? 0
                                                                      : g() % p);
                    w.root1[j] = old1[j];
                    w.root2[j] = old2[j];
                    w.delta[v][j] = delta[j];
                }
                const siqs::i128 b_before = poly.b;
                siqs::next_polynomial(w, pr, poly);
                const siqs::i128 moved = poly.b - b_before;
                ASSERT_TRUE(moved == 2 || moved == -2);
                for (int j = 2; j < pr.size; ++j) {
                    const std::int64_t p = w.prime[j];
                    const std::int64_t d = moved > 0 ? p - delta[j] : delta[j];
                    const bool in_a = j == 2 || j == pr.size - 1;
                    EXPECT_EQ(w.root1[j], in_a ? siqs::no_root : (old1[j] + d) % p)
                        << (lanes ? "lanes" : "portable") << ", " << pr.size << " primes, index "
                        << j;
                    EXPECT_EQ(w.root2[j], in_a ? siqs::no_root : (old2[j] + d) % p)
                        << (lanes ? "lanes" : "portable") << ", " << pr.size << " primes, index "
                        << j;
                }
            }
        }
}

// The whole split gives the same divisor on both paths, at every size the
// table's rows cover, from 66 to 128 bits.
TEST(SiqsLanes, SplitIsTheSameOnEveryPath) {
    const std::vector<bool> choices = lane_choices();
    if (choices.size() < 2) GTEST_SKIP() << fenjie_test::lacking(code_path::avx2);
    std::mt19937_64 g(7);
    const auto prime_of_bits = [&g](int bits) {
        for (;;) {
            const u64 v = (g() >> (64 - bits)) | u64{1} << (bits - 1) | 1;
            if (fenjie::is_prime(v)) return v;
        }
    };
    for (int bits = 66; bits <= 128; bits += 6) {
        const u128 n = u128{prime_of_bits(bits / 2)} * prime_of_bits(bits - bits / 2);
        u128 portable = 0, lanes = 0;
        {
            const on_path path(false);
            portable = siqs::split(n);
        }
        {
            const on_path path(true);
            lanes = siqs::split(n);
        }
        EXPECT_TRUE(portable > 1 && portable < n && n % portable == 0)
            << fenjie_test::decimal128(n);
        EXPECT_EQ(fenjie_test::decimal128(lanes), fenjie_test::decimal128(portable))
            << bits << " bits: " << fenjie_test::decimal128(n);
        // The IFMA path, where it runs, takes the sieve's AVX2 lanes too.
        if (fenjie::set_code_path(code_path::avx512_ifma)) {
            EXPECT_TRUE(fenjie::avx2::sieve_in_use());
            const u128 ifma = siqs::split(n);
            fenjie::set_code_path(fenjie::best_code_path());
            EXPECT_EQ(fenjie_test::decimal128(ifma), fenjie_test::decimal128(portable))
                << bits << " bits, IFMA path: " << fenjie_test::decimal128(n);
        }
    }
}

}  // namespace
