// Trial division at the end of its table, through the whole engine: the
// last group of primes and the first rests above it, on each code path
// (the lanes pass over the table eight primes at a time).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "code_paths.hpp"
#include "reference.hpp"
#include "small_primes/trial_division.hpp"
#include <fenjie/factorize.hpp>

namespace {

using namespace fenjie;
using fenjie_test::prime_by_trial;
using u64 = std::uint64_t;

// Products of two primes from the end of the trial table and just past
// it: the table's last group can take all of n before any bound check
// sees it, and a rest just above the table must still come out prime.
class TrialDivision : public fenjie_test::on_each_path {};
FENJIE_ON_EACH_PATH(TrialDivision);

TEST_P(TrialDivision, ProductsAroundTheEndOfTheTable) {
    std::vector<u64> primes;
    for (u64 p = trial_bound - 120; p < trial_bound + 60; ++p)
        if (prime_by_trial(p)) primes.push_back(p);
    for (const u64 p : primes)
        for (const u64 q : primes) {
            if (q < p) continue;
            const factorization f = factorize(p * q);
            ASSERT_EQ(f.count, 2) << p << " * " << q;
            EXPECT_EQ(f.prime[0], p);
            EXPECT_EQ(f.prime[1], q);
            const factorization g = factorize(2 * 3 * p * q);
            ASSERT_EQ(g.count, 4) << "6 * " << p << " * " << q;
            EXPECT_EQ(g.prime[2], p);
            EXPECT_EQ(g.prime[3], q);
        }
}

}  // namespace
