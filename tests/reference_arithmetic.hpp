// Plain modular arithmetic for the tests, by the 128-bit remainder: slow,
// obviously right, and apart from the engine's Montgomery forms, so that
// the engine can be checked against it.
#pragma once

#include <cstdint>

namespace fenjie_test {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

// a * b mod n, for n >= 1.
inline u64 mulmod(u64 a, u64 b, u64 n) { return static_cast<u64>(static_cast<u128>(a) * b % n); }

// a^e mod n, for n >= 1 (1 % n for e = 0).
inline u64 powmod(u64 a, u64 e, u64 n) {
    u64 r = 1 % n;
    for (a %= n; e != 0; e >>= 1, a = mulmod(a, a, n))
        if (e & 1) r = mulmod(r, a, n);
    return r;
}

}  // namespace fenjie_test
