// Squares and cubes, found by their residues and an integer root: a square
// or cube of a prime near the top of its range is the slowest case for rho
// and the curves alike, and a root costs a few divisions.
#pragma once

#include <bit>
#include <cstdint>

namespace fenjie {

// The residues of k-th powers modulo m <= 64, as a bit mask.
constexpr std::uint64_t power_residues(std::uint64_t m, int k) {
    std::uint64_t mask = 0;
    for (std::uint64_t x = 0; x < m; ++x) {
        std::uint64_t r = 1;
        for (int i = 0; i < k; ++i) r = r * x % m;
        mask |= std::uint64_t{1} << r;
    }
    return mask;
}

// Whether n can be a k-th power (k = 2 or 3), judged by its residues: a
// power's residue modulo m is a power's residue, and few residues are.
// Squares: 12 of 64, 16 of 63, 6 of 11, 9 of 17; cubes: 9 of 63, 5 of 13,
// 7 of 19, 13 of 37.  About one non-square in 70 and one non-cube in 140
// passes, so the root's divisions are rarely paid.
inline bool may_be_power(std::uint64_t n, int k) {
    auto has = [n](std::uint64_t m, std::uint64_t mask) { return (mask >> (n % m)) & 1; };
    if (k == 2) {
        constexpr std::uint64_t m64 = power_residues(64, 2), m63 = power_residues(63, 2);
        constexpr std::uint64_t m11 = power_residues(11, 2), m17 = power_residues(17, 2);
        return has(64, m64) && has(63, m63) && has(11, m11) && has(17, m17);
    }
    constexpr std::uint64_t m63 = power_residues(63, 3), m13 = power_residues(13, 3);
    constexpr std::uint64_t m19 = power_residues(19, 3), m37 = power_residues(37, 3);
    return has(63, m63) && has(13, m13) && has(19, m19) && has(37, m37);
}

// floor(n^(1/k)) for k = 2 or 3, by Newton's iteration on integers: from
// any start x >= the root, x <- ((k-1)x + n / x^(k-1)) / k decreases
// strictly until it reaches the root (the step never undershoots, by the
// inequality of arithmetic and geometric means), so the first x that does
// not decrease is the root.  Returns the root if n is its k-th power, else
// 0.  Precondition: n >= 8.
inline std::uint64_t exact_root(std::uint64_t n, int k) {
    // Start: 2^ceil(bits/k) > n^(1/k); below 2^32 (k = 2) or 2^22 (k = 3),
    // so x^(k-1) cannot overflow.
    const int bits = static_cast<int>(std::bit_width(n));
    std::uint64_t x = std::uint64_t{1} << ((bits + k - 1) / k);
    const auto uk = static_cast<std::uint64_t>(k);
    for (;;) {
        const std::uint64_t power = k == 2 ? x : x * x;  // x^(k-1)
        const std::uint64_t next = ((uk - 1) * x + n / power) / uk;
        if (next >= x) break;
        x = next;
    }
    const std::uint64_t power = k == 2 ? x * x : x * x * x;
    return power == n ? x : 0;
}

}  // namespace fenjie
