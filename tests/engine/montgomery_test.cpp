// Montgomery arithmetic against plain arithmetic: the modular inverse, and
// the lazy products at the edges of their range.
//
// The references use unsigned __int128 directly, not the engine's
// Montgomery arithmetic, so a fault there cannot cancel out.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "arithmetic/montgomery.hpp"
#include "reference.hpp"
#include "seeded_numbers.hpp"

namespace {

using namespace fenjie;
using fenjie_test::mulmod;
using u64 = std::uint64_t;

// The inverse of a mod n, or the gcd of a and n that stops it, for odd n
// of every size and a random a (0 among them).
TEST(Montgomery, InverseAgreesWithPlainArithmetic) {
    std::mt19937_64 rng(77);
    for (int i = 0; i < 2000; ++i) {
        const u64 n = fenjie_test::odd_modulus_of_any_size(rng, i);
        const montgomery m = mont_setup(n);
        const u64 a = i % 500 == 0 ? 0 : rng() % n;
        u64 inv = 0;
        const u64 g = mont_inverse(to_mont(a, m), m, inv);
        EXPECT_EQ(g, std::gcd(a, n)) << a << " mod " << n;
        if (g == 1) {
            EXPECT_EQ(mulmod(from_mont(inv, m), a, n), 1 % n) << a << " mod " << n;
        }
    }
}

// Lazy products take any inputs below 4n, for n up to the limit, and give
// a value in (0, 2n) of the same residue as the exact product.  The edges
// matter most: n just below 2^60 and inputs just below 4n.
TEST(Montgomery, LazyProductsStayInRangeAndAgree) {
    std::mt19937_64 rng(79);
    std::vector<u64> moduli = {3, 5, 1000003, lazy_limit - 1, lazy_limit - 3, lazy_limit - 5};
    for (int i = 0; i < 200; ++i) moduli.push_back(((rng() % lazy_limit) >> (rng() % 58)) | 1);
    for (const u64 n : moduli) {
        if (n < 3) continue;
        const montgomery m = mont_setup(n);
        const u64 top = 4 * n - 1;
        for (int i = 0; i < 50; ++i) {
            const u64 a = i == 0 ? top : rng() % (4 * n);
            const u64 b = i < 2 ? top : rng() % (4 * n);
            const u64 r = mont_mul_lazy(a, b, m);
            ASSERT_TRUE(r > 0 && r < 2 * n) << a << " * " << b << " mod " << n << " gave " << r;
            EXPECT_EQ(r % n, mont_mul(a % n, b % n, m)) << a << " * " << b << " mod " << n;
        }
    }
}

}  // namespace
