// The factor base: -1, 2, and the odd primes p that divide k or modulo
// which kn is a nonzero square, each with a square root of kn mod p, its
// rounded log2, and the constants of the candidates' test.
//
// Only these primes can divide a Q(x) (besides the large prime): for
// another odd p, Q(x) A = (Ax + B)^2 - kn would make kn a square mod p.
// The primes come from a table of the odd primes below 2^14 made at
// compile time; the largest factor base (about 520 primes, about every
// second prime qualifying) ends near 10,000.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "arithmetic/montgomery.hpp"
#include "contract.hpp"
#include "siqs/modular.hpp"
#include "siqs/workspace.hpp"

namespace fenjie::siqs {

// Fills the factor base of kn (k the multiplier, n mod p computed here)
// with `count` entries.  Returns the count reached (less only if the
// primes below 2^14 ran out, which the parameter table never asks for).
// The odd primes below prime_limit, computed at compile time by a sieve
// of Eratosthenes.
struct odd_prime_table {
    static constexpr int capacity = 1900;  // pi(2^14) - 1 = 1899
    std::uint16_t prime[capacity];
    int count;
};

inline constexpr odd_prime_table make_odd_prime_table() {
    odd_prime_table t{};
    bool composite[prime_limit] = {};
    for (std::uint32_t p = 3; p < prime_limit; p += 2) {
        if (composite[p]) continue;
        t.prime[t.count++] = static_cast<std::uint16_t>(p);
        for (std::uint32_t m = p * p; m < prime_limit; m += 2 * p) composite[m] = true;
    }
    return t;
}

inline constexpr odd_prime_table odd_primes = make_odd_prime_table();
static_assert(odd_primes.count == odd_prime_table::capacity - 1);

// Precondition: p < 2^16 odd.  log2 p rounded to the nearest integer: k
// exactly when 2^(k - 1/2) <= p < 2^(k + 1/2), that is when p^2, never a
// power of 2, has 2k or 2k + 1 bits.
inline std::uint8_t rounded_log2(std::uint32_t p) {
    FENJIE_EXPECTS(p % 2 == 1 && p < (1u << 16));
    return static_cast<std::uint8_t>(std::bit_width(p * p) / 2);
}

// Precondition: p an odd prime below 2^16 (so 2r fits a word), 0 < r < p,
// m = barrett_factor(p).  A square root of r mod p when r is a square,
// else 0 (never a root of a nonzero r).  For p = 3 mod 4 and p = 5 mod 8,
// one power gives the root r^((p+1)/4) or Atkin's r v (2 r v^2 - 1) with
// v = (2r)^((p-5)/8) whenever r is a square, and its square tells whether
// it is one: where Euler's criterion would take a power and the root
// another.  For p = 1 mod 8, Euler's criterion, then Tonelli and Shanks.
inline std::uint32_t square_root_or_zero(std::uint32_t r, std::uint32_t p, std::uint64_t m) {
    FENJIE_EXPECTS(p % 2 == 1 && p < (1u << 16) && r > 0 && r < p && m == barrett_factor(p));
    std::uint32_t root = 0;
    if (p % 4 == 3) {
        root = pow_mod(r, (p + 1) / 4, p);
    } else if (p % 8 == 5) {
        const std::uint32_t two_r = r * 2 % p;
        const std::uint32_t v = pow_mod(two_r, (p - 5) / 8, p);
        const std::uint32_t i = mul_mod(two_r, mul_mod(v, v, p, m), p, m);
        root = mul_mod(mul_mod(r, v, p, m), i == 0 ? p - 1 : i - 1, p, m);
    } else {
        if (pow_mod(r, (p - 1) / 2, p) != 1) return 0;
        return sqrt_mod(r, p);
    }
    return mul_mod(root, root, p, m) == r ? root : 0;
}

inline int build_factor_base(workspace& w, u128 n, std::uint32_t k, int count) {
    FENJIE_EXPECTS(count <= max_primes);
    if (count > max_primes) count = max_primes;
    w.prime[0] = 1;  // -1
    w.prime[1] = 2;
    w.sqrt_kn[0] = w.sqrt_kn[1] = 0;
    w.logp[0] = 0;
    w.logp[1] = 1;
    int size = 2;
    for (int i = 0; i < odd_primes.count && size < count; ++i) {
        const std::uint32_t p = odd_primes.prime[i];
        const std::uint64_t m = barrett_factor(p);
        std::uint32_t root = 0;
        if (k % p != 0) {
            const std::uint32_t r = mul_mod(mod_small(n, p, m), k % p, p, m);
            if (r == 0) continue;
            root = square_root_or_zero(r, p, m);
            if (root == 0) continue;
        }
        w.prime[size] = p;
        w.sqrt_kn[size] = root;
        w.logp[size] = rounded_log2(p);
        w.prime16[size] = static_cast<std::uint16_t>(p);
        w.inverse16[size] = static_cast<std::uint16_t>(inverse_mod_r(p));
        w.limit16[size] = static_cast<std::uint16_t>(0xffffu / p);
        w.logp16[size] = w.logp[size];
        w.barrett[size] = barrett_factor(p);
        w.inverse[size] = inverse_mod_r(p);
        w.quotient_limit[size] = ~std::uint64_t{0} / p;
        w.in_a[size] = 0;
        ++size;
    }
    for (int j = 0; j < max_padded; ++j) {
        if (j >= 2 && j < size) continue;
        w.prime16[j] = 3;
        w.inverse16[j] = 1;
        w.limit16[j] = 0;
        w.logp16[j] = 0;
        w.root1[j] = w.root2[j] = no_root;
    }
    return size;
}

}  // namespace fenjie::siqs
