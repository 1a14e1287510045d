// Fermat's test to base 2 in the lanes (fermat_lanes.hpp).
#include "fermat_lanes.hpp"

#include "ifma_lanes.hpp"
#include "montgomery.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {
namespace {

// 2^e mod n in each lane, from the top of 52 bits down: each bit squares
// the value, and a set bit doubles it (an addition, base 2).  Lanes whose
// e has fewer bits square the form of 1 until their first set bit.
[[FENJIE_IFMA]] void fermat_lanes(const std::uint64_t* n_in, const std::uint64_t* ninv_in,
                                  const std::uint64_t* one_in, bool* composite) {
    using namespace lanes;
    const vec n = load(n_in);
    const modulus m{n, _mm512_add_epi64(n, n), load(ninv_in)};
    const vec one = load(one_in);
    const vec e = _mm512_sub_epi64(m.n, _mm512_set1_epi64(1));
    vec x = one;
    for (int bit = 51; bit >= 0; --bit) {
        x = mul(x, x, m);
        const __mmask8 set = _mm512_test_epi64_mask(e, _mm512_set1_epi64(std::int64_t{1} << bit));
        x = _mm512_mask_mov_epi64(x, set, add(x, x, m));
    }
    const __mmask8 passed = _mm512_cmpeq_epi64_mask(x, one);
    for (int i = 0; i < width; ++i) composite[i] = ((passed >> i) & 1) == 0;
}

}  // namespace

void fermat_composites_lanes(const std::uint64_t* n, bool* composite) {
    std::uint64_t ninv[lanes::width], one[lanes::width];
    for (int i = 0; i < lanes::width; ++i) {
        ninv[i] = inverse_mod_r(n[i]) & lanes::low52;
        one[i] = lanes::limit % n[i];  // 2^52 mod n: the form of 1
    }
    fermat_lanes(n, ninv, one, composite);
}

}  // namespace fenjie

#else

namespace fenjie {
void fermat_composites_lanes(const std::uint64_t*, bool* composite) {
    for (int i = 0; i < 8; ++i) composite[i] = false;
}
}  // namespace fenjie

#endif
