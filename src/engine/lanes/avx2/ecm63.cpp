// The elliptic-curve method in the AVX2 lanes from 2^52 (lanes/avx2/ecm63.hpp):
// each round's curves in the laziest arithmetic its moduli allow, and the
// entry points avx2::ecm_try63 and avx2::ecm_split63, the numbers given
// to the lanes round by round (lanes/rounds63.hpp).
#include "lanes/avx2/ecm63.hpp"
#include "lanes/avx2/mixed63.hpp"

#if defined(FENJIE_AVX2_LANES)

#include <bit>

namespace fenjie::avx2 {
namespace {

template <int Width>
void run_in_arithmetic(const ecm_plan& plan, const curves63& c, std::uint64_t* found) {
    std::uint64_t largest = 0;
    for (int i = 0; i < Width; ++i) largest = c.n[i] > largest ? c.n[i] : largest;
    const int bits = static_cast<int>(std::bit_width(largest));
    if (bits <= lazy63<words<1>>::modulus_bits)
        run63_in<words_of_width<Width>, lazy63>(plan, c, found);
    else if (bits <= half_lazy63<words<1>>::modulus_bits)
        run63_in<words_of_width<Width>, half_lazy63>(plan, c, found);
    else if (bits <= exact63<words<1>>::modulus_bits)
        run63_in<words_of_width<Width>, exact63>(plan, c, found);
    else
        run63_in<words_of_width<Width>, exact64>(plan, c, found);
}

// A round's curves in these lanes (detail63::run63_fn), in the laziest
// arithmetic that serves every lane's modulus, by each one's own bound
// (modulus_bits, lanes/avx2/arithmetic63.hpp), as the scalar curves choose
// theirs by size; the mixed rounds in lazy63 and lazy_ops, whose moduli
// ecm_try63 keeps below 2^60.
void run_round63(int width, const ecm_plan& plan, const curves63& c, std::uint64_t* found) {
    if (width == mixed63)
        run_mixed63<mixed63 - 4>(plan, c, found);  // lazy63 only: every modulus below 2^60
    else if (width == wide63)
        run_in_arithmetic<wide63>(plan, c, found);
    else if (width == 8)
        run_in_arithmetic<8>(plan, c, found);
    else
        run_in_arithmetic<narrow63>(plan, c, found);
}

}  // namespace

void ecm_try63(int width, lanes::setting63_of setting, const std::uint64_t* n, std::uint64_t* d,
               int count, int curves, int skip) {
    FENJIE_EXPECTS(width == narrow63 || width == mixed63 || width == 8 || width == wide63);
    for (int i = 0; i < count; ++i) {
        FENJIE_EXPECTS(n[i] % 2 == 1 && n[i] >= limit);
        FENJIE_EXPECTS(width != mixed63 || n[i] < lazy_limit);
    }
    if (width == wide63)
        detail63::rounds_of_63<wide63>(&run_round63, setting, n, d, count, curves, skip, false);
    else if (width == narrow63)
        detail63::rounds_of_63<narrow63>(&run_round63, setting, n, d, count, curves, skip, false);
    else if (width == mixed63)
        detail63::rounds_of_63<mixed63>(&run_round63, setting, n, d, count, curves, skip, false);
    else
        detail63::rounds_of_63<8>(&run_round63, setting, n, d, count, curves, skip, false);
}

// The numbers from 2^63 at the end of the batch (all of them, where it
// comes in order of size) take rounds of eight, in which exact64's curves
// cost less than in twelve (bench/ladder63); a batch of balanced 64-bit
// products took a little less (fenjie - on them, one core).  The
// others, in the lazier arithmetics, as wide as before.
void ecm_split63(lanes::setting63_of setting, const std::uint64_t* n, std::uint64_t* d, int count,
                 int curves) {
    for (int i = 0; i < count; ++i) FENJIE_EXPECTS(n[i] % 2 == 1 && n[i] >= limit);
    int below = count;
    while (below > 0 && n[below - 1] >= limit63) --below;
    if (below > 0)
        detail63::rounds_of_63<wide63>(&run_round63, setting, n, d, below, curves, 0, true);
    if (below < count)
        detail63::rounds_of_63<8>(&run_round63, setting, n + below, d + below, count - below,
                                  curves, 0, true);
}

}  // namespace fenjie::avx2

#endif
