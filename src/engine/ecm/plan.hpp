// The bounds of one elliptic-curve setting, (B1, B2), and the tables they
// imply, computed at compile time: the stage-1 scalar and the stage-2 pairs
// of giant and baby steps.  The stages take a setting as data (ecm_plan),
// not as a type, so that each is compiled once for each arithmetic rather
// than once for every setting as well.
#pragma once

#include <cstdint>

#include "small_primes/trial_division.hpp"  // detail::is_small_prime

namespace fenjie {

namespace ecm_detail {

constexpr std::uint32_t gcd32(std::uint32_t a, std::uint32_t b) {
    while (b != 0) {
        const std::uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Stage 2 steps by giant multiples of wheel = 2*3*5*7: every prime
// q > wheel/2 is i*wheel + j or i*wheel - j with i >= 1 and j < wheel/2
// prime to wheel, one of the 24 residues below.
inline constexpr std::uint32_t wheel = 210;
inline constexpr int babies = 24;  // phi(210) / 2

struct residues {
    std::uint32_t j[babies];
};
constexpr residues baby_residues() {
    residues r{};
    int k = 0;
    for (std::uint32_t j = 1; j < wheel / 2; j += 2)
        if (gcd32(j, wheel) == 1) r.j[k++] = j;
    return r;
}
inline constexpr residues baby = baby_residues();

// A stage-2 pair, giant i (1 <= i <= most_giants) with the baby of index
// j (j < babies), as one 16-bit entry of a plan's pairs: i * 32 + j.  The
// one place that writes the code and the one that reads it.
static_assert(babies <= 32, "a baby's index fits in the code's five low bits");
constexpr std::uint16_t pair_code(int giant, int baby_index) {
    return static_cast<std::uint16_t>(giant * 32 + baby_index);
}
constexpr int pair_giant(std::uint16_t pair) { return pair >> 5; }
constexpr int pair_baby(std::uint16_t pair) { return pair & 31; }

// The powers of 2 and 3 that stage 1 takes beyond the largest below B1,
// from B1 = 100: 2^5 and 3^2 more.  The curves' rational torsion (Z/12,
// Z/2 x Z/8) puts 2 and 3 into their orders more often than other primes,
// and to higher powers, so these few steps pay more than any prime near
// B1: with (150, 10000), five doublings and two triplings more find
// clearly more primes of 32 bits, in every class mod 12, for a little more
// time a curve (three doublings and one tripling more found fewer, for
// about as much a unit of time; five and three hardly more than five and
// two, for more time; a 5 or a 7 more found little, for nearly as much
// time; counted curve by curve on the family's curves, one prime at a
// time).  Balanced products of 54 to 64 bits then need fewer curves
// (bench/tail -b 64 --by-class) and take a little less time, the more the
// larger n (bench/engine_bench semiprime_of_bits, FENJIE_CPU=generic, and
// 2,000 products of each size timed by bench/worst).  Below B1 = 100,
// where a step costs more of a curve, none (not measured).
constexpr int extra_twos(std::uint32_t b1) { return b1 >= 100 ? 5 : 0; }
constexpr int extra_threes(std::uint32_t b1) { return b1 >= 100 ? 2 : 0; }

// The number of steps of the careful stage 1 for bound b1: the factors of
// its scalar one prime at a time, then the doublings (every power of every
// prime up to b1, 2 included, and the extra powers of 2 and 3).
constexpr int careful_steps_of(std::uint32_t b1) {
    int steps = extra_twos(b1) + extra_threes(b1);
    for (std::uint32_t p = 2; p <= b1; ++p)
        if (detail::is_small_prime(p))
            for (std::uint32_t q = p; q <= b1; q *= p) ++steps;
    return steps;
}

}  // namespace ecm_detail

// The largest bounds a setting may have, so that the stages can keep
// their points and steps in arrays of a size fixed at compile time: 64
// giants (B2 below 64 * 210) and B1 up to 256, beyond the largest setting
// any size takes and any benchmark sweeps.
inline constexpr int most_giants = 64;
inline constexpr std::uint32_t most_b1 = 256;
inline constexpr int most_careful_steps = ecm_detail::careful_steps_of(most_b1);

// One setting as the stages read it: the bounds, and the tables of
// ecm_tables<B1, B2> that they imply (which says what each holds).
struct ecm_plan {
    std::uint32_t b1, b2;
    // Stage 1: the scalar k (its little-endian words and its bits), then
    // `twos` doublings; the careful way, prime[i] taken power[i] times for
    // each of the odd_primes, then the doublings.
    const std::uint64_t* k;
    int bits;
    int twos;
    int odd_primes;
    const std::uint16_t* prime;
    const std::uint8_t* power;
    // Stage 2: the giants 1..giants (at most most_giants) and the pairs;
    // the same pairs giant by giant, bit k of babies_of[i] set for each
    // pair (i, k).
    int giants;
    int pair_count;
    const std::uint16_t* pairs;
    const std::uint32_t* babies_of;
};

// The bounds of one ECM setting and what they imply, computed at compile
// time.
//
// Stage 1 multiplies by k = the product of every odd prime power p^e <= B1
// (e maximal, and for p = 3 extra_threes more), held as a little-endian
// multi-word number; then by 2^twos, twos = floor(log2 B1) + extra_twos,
// as doublings.
//
// Stage 2 covers every prime q in (B1, B2].  Above wheel/2 each is i*wheel
// + j or i*wheel - j; `pairs` lists each needed (i, j) once (one pair
// covers both of its primes), as ecm_detail::pair_code(i, index of j).
// Below wheel/2 the primes are babies themselves: if qP is the zero point
// mod p, the baby qP has Z = 0 mod p, and the inversion that scales the
// babies reveals p.  (Putting those primes into k instead, as a first
// version did, made the stage-1 scalar of B1 = 40 three times as long.)
template <std::uint32_t B1, std::uint32_t B2>
struct ecm_tables {
    static_assert(B1 >= 3 && B1 <= most_b1, "the careful stage 1 keeps at most most_careful_steps");
    static constexpr std::uint32_t b1 = B1;
    static constexpr std::uint32_t b2 = B2;
    static constexpr int giants = static_cast<int>(B2 / ecm_detail::wheel) + 1;
    static_assert(giants <= most_giants, "stage 2 keeps at most most_giants giants");

    static constexpr bool needed(int i, int k) {
        const std::uint32_t j = ecm_detail::baby.j[k];
        const std::uint32_t g = static_cast<std::uint32_t>(i) * ecm_detail::wheel;
        const std::uint32_t hi = g + j, lo = g - j;  // g >= wheel > j
        return (hi > B1 && hi <= B2 && detail::is_small_prime(hi)) ||
               (lo > B1 && lo <= B2 && detail::is_small_prime(lo));
    }
    static constexpr int count_pairs() {
        int count = 0;
        for (int i = 1; i <= giants; ++i)
            for (int k = 0; k < ecm_detail::babies; ++k) count += needed(i, k);
        return count;
    }
    static constexpr int pair_count = count_pairs();
    // log2 of the stage-1 scalar is below the sum of log2(p) * log_p(B1)
    // over the primes, psi(B1) / ln 2 < 1.03883 B1 / ln 2 < 1.5 B1 (Rosser
    // and Schoenfeld's bound on Chebyshev's psi); words for that, and one
    // to spare, which holds the extra powers of 3 too (under 4 bits).
    static constexpr int max_words = static_cast<int>(B1 * 3 / 2 / 64) + 2;
    static constexpr int count_odd_primes() {
        int count = 0;
        for (std::uint32_t p = 3; p <= B1; p += 2) count += detail::is_small_prime(p);
        return count;
    }
    static constexpr int odd_primes = count_odd_primes();

    struct tables {
        std::uint64_t k[max_words];
        int bits;
        int twos;
        std::uint16_t pairs[pair_count > 0 ? pair_count : 1];
        std::uint32_t babies_of[giants + 1];
        // The factors of k one prime at a time, for the careful stage 1:
        // prime[i] taken power[i] times.
        std::uint16_t prime[odd_primes];
        std::uint8_t power[odd_primes];
    };

    static constexpr tables make() {
        tables t{};
        t.twos = 0;
        for (std::uint32_t q = 2; q <= B1; q *= 2) ++t.twos;
        t.twos += ecm_detail::extra_twos(B1);
        int words = 1;
        t.k[0] = 1;
        int primes = 0;
        for (std::uint32_t p = 3; p <= B1; p += 2) {
            if (!detail::is_small_prime(p)) continue;
            std::uint64_t q = p;
            std::uint8_t e = 1;
            for (; q * p <= B1; ++e) q *= p;
            if (p == 3)  // q stays below 2^16: 3^7 at most, B1 <= 256
                for (int x = 0; x < ecm_detail::extra_threes(B1); ++x, ++e) q *= 3;
            t.prime[primes] = static_cast<std::uint16_t>(p);
            t.power[primes++] = e;
            // k *= q, in 32-bit halves: each partial product is below 2^48.
            std::uint64_t carry = 0;
            for (int w = 0; w < words; ++w) {
                const std::uint64_t lo = (t.k[w] & 0xffffffff) * q + carry;
                const std::uint64_t hi = (t.k[w] >> 32) * q + (lo >> 32);
                t.k[w] = (lo & 0xffffffff) | (hi << 32);
                carry = hi >> 32;
            }
            if (carry != 0) t.k[words++] = carry;
        }
        t.bits = 64 * (words - 1);
        for (std::uint64_t top = t.k[words - 1]; top != 0; top >>= 1) ++t.bits;
        int count = 0;
        for (int i = 1; i <= giants; ++i)
            for (int j = 0; j < ecm_detail::babies; ++j)
                if (needed(i, j)) {
                    t.pairs[count++] = ecm_detail::pair_code(i, j);
                    t.babies_of[i] |= std::uint32_t{1} << j;
                }
        return t;
    }
    static constexpr tables table = make();
};

// The plan of the setting (B1, B2): its tables, built once at compile time.
template <std::uint32_t B1, std::uint32_t B2>
inline constexpr ecm_plan plan_for = {
    B1,
    B2,
    ecm_tables<B1, B2>::table.k,
    ecm_tables<B1, B2>::table.bits,
    ecm_tables<B1, B2>::table.twos,
    ecm_tables<B1, B2>::odd_primes,
    ecm_tables<B1, B2>::table.prime,
    ecm_tables<B1, B2>::table.power,
    ecm_tables<B1, B2>::giants,
    ecm_tables<B1, B2>::pair_count,
    ecm_tables<B1, B2>::table.pairs,
    ecm_tables<B1, B2>::table.babies_of,
};

}  // namespace fenjie
