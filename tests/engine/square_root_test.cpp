// The integer square roots against their definition, r^2 <= v < (r+1)^2.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "arithmetic/square_root.hpp"

namespace {

using namespace fenjie;
using u64 = std::uint64_t;

// The square root in double precision is exact on the whole range Hart's
// method uses: at and around every square near the top of it, where a
// rounding error would first show, and on a random sample below.
TEST(SquareRoot, ExactInDoublePrecisionBelowTwoToThe52) {
    auto check = [](u64 v) {
        const u64 r = floor_sqrt_below_2_52(v);
        ASSERT_TRUE(r * r <= v && (r + 1) * (r + 1) > v) << v << " gave " << r;
    };
    const u64 top = u64{1} << 26;  // floor(sqrt(2^52 - 1)) = 2^26 - 1
    for (u64 k = top - 100000; k < top; ++k)
        for (const u64 v : {k * k - 1, k * k, k * k + 1, k * k + 2 * k}) check(v);
    std::mt19937_64 rng(81);
    for (int i = 0; i < 1000000; ++i) check(rng() >> 12);
    for (u64 v = 0; v < 100000; ++v) check(v);
}

}  // namespace
