// The choice of method for one divisor of a two-word composite (split.hpp).
//
// In order: a short run of rho, which finds the factors up to about 2^18
// (2^17 to 72 bits, 2^19 from 93 to 100 bits); for numbers above 100 bits
// four curves for factors up to 26 bits, and from 112 bits four more for
// those up to 32 bits; the self-initialising quadratic sieve
// (siqs/siqs.hpp); should it give up,
// the curves, setting by setting up to the one aimed at the largest
// smallest factor n can have (ecm.cpp); then, should every curve have
// missed, rho without a bound, which cannot fail.
#include "two_word/split.hpp"

#include "contract.hpp"
#include "siqs/siqs.hpp"
#include "two_word/ecm.hpp"
#include "two_word/pollard_rho.hpp"

namespace fenjie::two_word {

// The steps of the first rho, which find the factors up to about 2^18 (a
// prime p takes about sqrt(p) steps); then the quadratic sieve, for every
// two-word n, after a few curves for factors of up to sieve_after_aim
// bits on numbers above sieve_aim_from_bits bits.  The sieve splits
// balanced products in a fraction of what the curves take, already at
// 70 bits, so the curves only hunt the small factors of large random
// numbers, which they find for less than a sieve costs there.  Chosen over
// 1024, 2048 and 4096 first steps, and over curves up to 26 or 32 bits
// before the sieve from 64 or 80 bits, on balanced and uniform sets alike
// (bench/compare_wide balanced70 balanced80 balanced112 balanced128
// uniform80 uniform128): 512 steps rather than 1024 took clearly less on
// balanced products of 70 and 80 bits and cost uniform 80-bit numbers
// nothing, where 256 cost them clearly more; curves before the sieve only
// from 112 bits cost uniform 128-bit numbers clearly more, and none far
// more.
constexpr u64 first_rho_steps = 512;
// The first rho's gcd once every 128 compared steps rather than every 64
// and every shorter round: a noticeable part of its cost went to them, and the
// factors it finds take about 64 steps and more (trial division left none
// below 2^11).  A little off balanced products of 70 and 80 bits, uniform
// 80-bit numbers the same; 256 cost those a little (bench/compare_wide
// --count 200 balanced70 balanced80 uniform80).
constexpr u64 first_rho_gcd_span = 128;
constexpr int sieve_aim_from_bits = 100;
constexpr int sieve_after_aim = 26;
// The curves before the sieve: four at the bounds ecm.cpp gives factors of
// 26 bits (B1 = 150, B2 = 15,000), from the sigma its first setting starts
// at, where that setting runs eight.  Four cost uniform 128-bit numbers
// nothing against eight and took clearly less on balanced products of 112
// bits, and less on those of 128; three cost the uniform ones more (the
// same sets).
constexpr ecm_setting curves_before_sieve = {150, 15000, 210, 4, sieve_after_aim};
constexpr std::uint64_t first_sigma = 6;
// From 112 bits, where the sieve costs the most, four curves more at
// B1 = 250 (B2 = 25,000), the least expected time for factors of 30 bits
// (build-bench/bench/curves_wide 30 400 150 250 400), after the first four
// and before the sieve, from the sigmas after theirs.  The odds that such
// an n the first curves left whole has a factor of 26 to 32 bits are near
// one in six, and a curve here finds one of 30 bits about one time in four
// for a small part of what the sieve costs: the curves pay while those
// odds, which fall with each curve missing, stay high enough, a few
// curves.  Chosen over 0 and 2 to 12 curves from 101, 104, 108, 110, 112,
// 116 and 120 bits and B1 of 200 to 400 (bench/compare_wide uniform128
// and gp's random([2^127, 2^128 - 1]) after setrand(12345), each number
// also through bench/wide_each_gp): it took clearly less on both sets and
// left none of their numbers slower than gp (one of 127 bits with a factor
// of 31 had been, sent to the sieve whole); six from 120 bits were a little
// slower, and the settings between within the noise.
constexpr int more_curves_from_bits = 112;
constexpr ecm_setting more_curves_before_sieve = {250, 25000, 210, 4, 32};
// From 93 bits to sieve_aim_from_bits, where the sieve costs the most of
// the sizes that run no curves before it, rho takes one round more (twice
// the steps): the factors of 20 to 22 bits it then finds would each cost
// a sieve.  About even on uniform sets, more time on balanced 96-bit
// products, and fewer uniform numbers slower than gp (of 600 of 128 bits,
// 4 rather than 6; bench/wide_each_gp on gp's random([2^127, 2^128 - 1])
// after setrand(12345), bench/compare_wide balanced96; Zen 3).  It ran
// from 85 bits, until the sieve's set-up cost less: from 93 it takes less
// time on balanced products of 86 and 90 bits (gp's products of two
// randomprime of half the bits after setrand(86) and setrand(90)) and
// leaves both uniform sets of 128 bits as they were, none of their
// numbers slower than gp for it.
constexpr int longer_rho_from_bits = 93;
// To 72 bits, where the sieve costs least, rho takes one round less (half
// the steps): the factors of 17 to 18 bits that round would find cost
// a sieve each more often than the round pays for itself on balanced
// products.  Clearly less time on balanced products of 70 bits, a little
// more on uniform 80-bit numbers, whose rests of 65 to 72 bits meet it; a
// quarter of the steps took more off the one and put more on the other
// (bench/compare_wide --count 200 balanced70 uniform80; Zen 3).
constexpr int shorter_rho_to_bits = 72;

u128 split2(u128 n) {
    FENJIE_EXPECTS(hi(n) != 0 && n % 2 == 1);
    const montgomery2 m(n);
    const int bits = bit_width(n);
    const bool longer = bits >= longer_rho_from_bits && bits <= sieve_aim_from_bits;
    const u64 steps = bits <= shorter_rho_to_bits ? first_rho_steps / 2
                      : longer                    ? 2 * first_rho_steps
                                                  : first_rho_steps;
    if (const u128 d = rho2(m, m.one(), steps, first_rho_gcd_span); d != 0) return d;
    // The curves for the small factors of large numbers, then the sieve.
    // It needs n free of factors below 2^16, which rho and trial division
    // leave it all but surely; a factor it does not expect only leaves it
    // out of the factor base, and at worst it gives up.  The curves for
    // larger factors run only then.
    const int curves_done = bits > sieve_aim_from_bits ? sieve_after_aim : 0;
    if (curves_done > 0)
        for (int c = 0; c < curves_before_sieve.curves; ++c)
            if (const u128 d =
                    ecm_curve2(m, first_sigma + static_cast<std::uint64_t>(c), curves_before_sieve);
                d != 0)
                return d;
    if (bits >= more_curves_from_bits)
        for (int c = 0; c < more_curves_before_sieve.curves; ++c)
            if (const u128 d = ecm_curve2(
                    m, first_sigma + static_cast<std::uint64_t>(curves_before_sieve.curves + c),
                    more_curves_before_sieve);
                d != 0)
                return d;
    if (const u128 d = siqs::split(n); d != 0) return d;
    if (const u128 d = ecm_split2(m, curves_done, 128); d != 0) return d;
    // The last resort.  Every curve missing a factor of n is so unlikely
    // (ecm.cpp) that this has not been seen to run; when it does, it costs
    // about sqrt(p) products for the smallest prime p | n, up to 2^32 of
    // them (about a minute) for n near 2^128.  Without a bound rho2 fails
    // only by meeting every factor at once, and another constant then
    // starts another sequence.
    for (u128 c = m.add(m.one(), m.one());; c = m.add(c, m.one()))
        if (const u128 d = rho2(m, c, 0); d != 0) return d;
}

}  // namespace fenjie::two_word
