// The AVX2 lanes, as the rest of the engine sees them: what they offer,
// whether this build has them and the processor runs them, and their entry
// points.  This header and the folder lanes/avx2/ are the only places that
// know the target: the drivers (factorize_many.cpp through
// split/split.cpp) ask in_use() and call the entry points below; no scalar
// code calls into the lanes.
//
// Below 2^52 the lanes hold their residues as doubles, four to a 256-bit
// register, and take each product exactly by a fused multiply-add
// (lanes/avx2/arithmetic.hpp); from 2^52 to 2^63, as 64-bit words in the
// scalar arithmetic's Montgomery forms, each product from 32-bit
// multiplications (lanes/avx2/arithmetic63.hpp).  They need AVX, AVX2 and
// FMA, which most x86-64 processors of the last decade have, with or
// without AVX-512.
//
// Builds for other processors (ARM64, other compilers) get the stub at the
// end: in_use() is false at compile time, so every branch into the lanes
// folds away.  So does the Windows build (MinGW-w64): its g++ does not
// align the stack to 32 bytes for the 256-bit values it spills there, and
// the aligned moves it uses for them would fault (GCC bug 54412).  A test build may compile the lanes against a portable
// implementation of their intrinsics (FENJIE_AVX2_EMULATED,
// tests/emulation/), so that they run, slowly, on any processor.
//
// The lanes' own headers (lanes/avx2/*.hpp) read <immintrin.h>: include
// them only in the lanes' folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include <fenjie/factorize.hpp>

#include "arithmetic/montgomery.hpp"

#include "contract.hpp"
#include "ecm/plan.hpp"
#include "lanes/lanes.hpp"

#if (defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)) || defined(FENJIE_AVX2_EMULATED)
#define FENJIE_AVX2_LANES 1
#endif

namespace fenjie::avx2 {

// Whether this build has the lanes at all.
#if defined(FENJIE_AVX2_LANES)
inline constexpr bool compiled = true;
#else
inline constexpr bool compiled = false;
#endif

// Whether the processor has AVX, AVX2 and FMA and the operating system
// saves the 256-bit registers on a switch of threads (lanes/avx2/cpu.cpp:
// cpuid, and xgetbv for the registers the system saves); always false
// where the lanes are not compiled, always true where they are emulated.
bool processor_has();

// Whether the lanes are in use for this call: compiled, and the code path
// in use is theirs (code_path.cpp, which asks processor_has()).
inline bool in_use() { return compiled && code_path_in_use() == code_path::avx2; }

// Whether the quadratic sieve's passes (siqs_scan, siqs_matches) run in
// these lanes for this call: on the avx2 path, and on the avx512_ifma path
// too where the processor has AVX2 (asked once; every processor with
// AVX-512 IFMA so far has).  Always false where the lanes are not compiled.
bool sieve_in_use();

// --- The entry points ---------------------------------------------------------
// Every one has the precondition in_use(), but the sieve's, whose
// precondition is sieve_in_use().

// The moduli the lanes serve: odd n below 2^52 (lanes/avx2/arithmetic.hpp
// has the bound of each arithmetic).
inline constexpr int modulus_bits = 52;
inline constexpr std::uint64_t limit = std::uint64_t{1} << modulus_bits;

// The lanes from 2^52 serve every odd n from limit on (lanes/avx2/
// arithmetic63.hpp): below limit63 in the arithmetics that lean on the
// top bit being clear, above in exact64.
inline constexpr std::uint64_t limit63 = std::uint64_t{1} << 63;

// The most numbers ecm_split takes at once.
inline constexpr int most_numbers = lanes::most_numbers;

// The elliptic-curve method in the lanes (lanes/avx2/ecm.hpp): a batch's
// numbers side by side, twelve at once, each taking the next as one
// splits; a number alone (count 1) four of its curves at once, for which
// twelve are too many.  Precondition: 1 <= count <= most_numbers; each
// n[i] odd composite below limit with no prime factor below trial_bound;
// curves <= 8000.  Sets d[i] to a divisor of n[i], 1 < d[i] < n[i], for
// every i, from the curves of the plan, rho after `curves` curves.  d may
// be n.
void ecm_split(const ecm_plan& plan, const std::uint64_t* n, std::uint64_t* d, int count,
               int curves);

// Hart's one-line method eight steps at a time (lanes/avx2/hart.cpp), as
// the IFMA lanes' ifma::hart (lanes/ifma.hpp) promises, with the same
// preconditions.  Precondition: n odd, 1 < n < limit, 0 < steps <=
// hart_most_steps.  Returns a divisor d of n with 1 < d < n, or 1 when
// neither Fermat's step nor the first `steps` of Hart's (rounded up to a
// multiple of eight) found one.  The divisor may differ from
// hart_one_line's; the factorisation does not.
inline constexpr int hart_most_steps = 1 << 16;
std::uint64_t hart(std::uint64_t n, int steps);

// Trial division's search (lanes/avx2/trial_division.cpp), as the IFMA
// lanes' (ifma::trial_scan).  Precondition: i and end multiples of 8, i <=
// end <= trial_count.  Returns the first multiple of 8, from i on and
// below end, whose eight primes trial_primes[k..k+8) include one that
// divides n or begin with one whose square exceeds n; end when there is
// none.
std::size_t trial_scan(std::uint64_t n, std::size_t i, std::size_t end);

// Fermat's test to base 2 on fermat_width numbers at once
// (lanes/avx2/fermat.cpp).  Precondition: each n[i] odd, 1 < n[i] < limit.
// Sets composite[i] to whether 2^(n[i] - 1) mod n[i] is not 1, which
// proves n[i] composite; a number that passes proves nothing.
inline constexpr int fermat_width = 16;
void fermat_composites(const std::uint64_t* n, bool* composite);

// The quadratic sieve's passes (lanes/avx2/siqs_lanes.cpp), each giving
// exactly what the portable code gives.  siqs_scan: the positions i below
// length, in order, whose byte sieve[i] is 128 or more, at most capacity
// of them, into out; returns how many.  Precondition: length a multiple
// of 64, sieve aligned to 32 bytes.  siqs_matches: for each of `groups`
// groups of 32 primes of the sieve's factor base, in 16-bit words (each p
// odd, below 2^14, with its inverse mod 2^16 and floor((2^16 - 1) / p), or
// the padding's p = 3, inverse 1 and limit 0, which never match; and two
// roots r for each), bit t of masks[g] set exactly when prime 32g + t
// divides (position + p - r) mod 2^16 for one of its roots, which for a
// root r < p says r = position (mod p) (siqs/relations.hpp); returns the
// sum of logp[j] over the primes j matched (each logp[j] at most 14, 0 for
// the padding).  Precondition: position < 2^15.
int siqs_scan(const std::uint8_t* sieve, std::uint32_t length, std::uint16_t* out, int capacity);
// siqs_step_roots: the roots' move to the next polynomial, for j from 2 to
// size - 1: each root r becomes (r + d) mod p, d = delta[j] where negative
// and p - delta[j] otherwise.  Precondition: p = prime[j] < 2^14 and
// delta[j] < p; a root r < p gives a root below p, and any other
// (no_root) some value the caller puts back.
void siqs_step_roots(const std::uint16_t* prime, const std::uint16_t* delta, std::uint16_t* root1,
                     std::uint16_t* root2, int size, bool negative);
int siqs_matches(const std::uint16_t* prime, const std::uint16_t* inverse,
                 const std::uint16_t* limit, const std::uint16_t* logp, const std::uint16_t* root1,
                 const std::uint16_t* root2, int groups, std::uint16_t position,
                 std::uint32_t* masks);

// The elliptic-curve method from 2^52 to 2^64 (lanes/avx2/ecm63.hpp), as
// the IFMA lanes' ifma::ecm_try63 and ifma::ecm_split63 (lanes/ifma.hpp)
// promise, with the same preconditions but for the bound: each n[i] odd,
// from limit on, up to 2^64 - 1; width narrow63, mixed63 (each n[i] below
// 2^60 then), 8 or wide63.  ecm_try63 sets d[i] to 1 for a number its
// curves leave unsplit; ecm_split63 (wide63 lanes, eight for the numbers
// from 2^63 at its end) gives it to rho.
//
// The wide rounds run twelve lanes, which ran the ladder faster than
// sixteen at every size from 53 to 63 bits (bench/ladder63) and kept a round's stage 2 within the
// stack the engine promises: its points and their products for every lane
// are on the stack, 32-byte registers that spill more than the IFMA
// lanes' do, and with sixteen the engine's deepest call touched 62.7 KiB
// of its 64 KiB, with twelve 52 KiB (tests/engine,
// RunsInSixtyFourKiBOfStack, in the checked build).
inline constexpr int wide63 = 12;
// The narrow rounds run four lanes, one register: for a number alone,
// whose mean needs fewer curves than a wider round runs (split/split.cpp).
inline constexpr int narrow63 = 4;
// The mixed rounds run five: one register and a scalar word beside it
// (lanes/avx2/mixed63.hpp), for a number alone below 2^60.
inline constexpr int mixed63 = 5;
void ecm_try63(int width, lanes::setting63_of setting_of, const std::uint64_t* n, std::uint64_t* d,
               int count, int curves, int skip);
void ecm_split63(lanes::setting63_of setting_of, const std::uint64_t* n, std::uint64_t* d,
                 int count, int curves);

// Stage 2's product of pairs for a scalar curve, eight products at a time
// (lanes/avx2/pair_product.cpp): a pair_product_fn (ecm/stage2.hpp), as
// ifma::pair_product (lanes/ifma.hpp) promises, for m.n odd from limit on
// (up to 2^64 - 1).
std::uint64_t pair_product(const ecm_plan& plan, const std::uint64_t* x, std::size_t stride,
                           std::uint64_t z, const montgomery& m);

#if !defined(FENJIE_AVX2_LANES)
// The stub: never called, since in_use() is false.
inline bool processor_has() { return false; }
inline bool sieve_in_use() { return false; }
inline std::uint64_t hart(std::uint64_t, int) {
    FENJIE_EXPECTS(compiled);
    return 1;
}
inline std::size_t trial_scan(std::uint64_t, std::size_t, std::size_t end) {
    FENJIE_EXPECTS(compiled);
    return end;
}
inline void fermat_composites(const std::uint64_t*, bool* composite) {
    FENJIE_EXPECTS(compiled);
    for (int i = 0; i < fermat_width; ++i) composite[i] = false;
}
inline void ecm_split(const ecm_plan&, const std::uint64_t*, std::uint64_t*, int, int) {
    FENJIE_EXPECTS(compiled);
}
inline int siqs_scan(const std::uint8_t*, std::uint32_t, std::uint16_t*, int) {
    FENJIE_EXPECTS(compiled);
    return 0;
}
inline void siqs_step_roots(const std::uint16_t*, const std::uint16_t*, std::uint16_t*,
                            std::uint16_t*, int, bool) {
    FENJIE_EXPECTS(compiled);
}
inline int siqs_matches(const std::uint16_t*, const std::uint16_t*, const std::uint16_t*,
                        const std::uint16_t*, const std::uint16_t*, const std::uint16_t*, int,
                        std::uint16_t, std::uint32_t*) {
    FENJIE_EXPECTS(compiled);
    return 0;
}

inline void ecm_try63(int, lanes::setting63_of, const std::uint64_t*, std::uint64_t* d, int count,
                      int, int) {
    FENJIE_EXPECTS(compiled);
    for (int i = 0; i < count; ++i) d[i] = 1;
}
inline void ecm_split63(lanes::setting63_of, const std::uint64_t*, std::uint64_t*, int, int) {
    FENJIE_EXPECTS(compiled);
}
inline std::uint64_t pair_product(const ecm_plan&, const std::uint64_t*, std::size_t, std::uint64_t,
                                  const montgomery&) {
    FENJIE_EXPECTS(compiled);
    return 0;
}
#endif

}  // namespace fenjie::avx2
