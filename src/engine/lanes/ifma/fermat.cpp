// Fermat's test to base 2 in the lanes, sixteen numbers at once
// (ifma::fermat_composites): a cheap proof that most composites of a batch
// are composite, so that the driver need not run its exact primality test
// on them (factorize_many).
#include "lanes/ifma.hpp"

#include "arithmetic/montgomery.hpp"
#include "lanes/ifma/arithmetic52.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {
namespace {

// 2^e mod n in each lane, from the top of 52 bits down: each bit squares
// the value, and a set bit doubles it (an addition, base 2).  Lanes whose
// e has fewer bits square the form of 1 until their first set bit.  Each
// step waits for the one before, so sixteen lanes (two registers side by
// side) cost little more than eight.
[[FENJIE_IFMA]] void fermat_lanes(const std::uint64_t* n_in, const std::uint64_t* ninv_in,
                                  const std::uint64_t* one_in, bool* composite) {
    using L = lanes::x16;
    using ops = lanes::exact<L>;
    using vec = L::vec;
    const lanes::modulus<L> m = lanes::load_modulus<L>(n_in, ninv_in);
    const vec n = m.n;
    const vec one = L::load(one_in);
    const vec e = L::sub(n, L::set1(1));
    vec x = one;
    for (int bit = 51; bit >= 0; --bit) {
        x = ops::mul(x, x, m);
        const L::mask set = L::nonzero(L::and_(e, L::set1(std::uint64_t{1} << bit)));
        x = L::select(set, x, ops::add(x, x, m));
    }
    const L::mask passed = L::equal(x, one);
    for (int i = 0; i < L::width; ++i) composite[i] = ((passed >> i) & 1) == 0;
}

}  // namespace

void ifma::fermat_composites(const std::uint64_t* n, bool* composite) {
    FENJIE_EXPECTS(in_use());
    for (int i = 0; i < fermat_width; ++i)
        FENJIE_EXPECTS(n[i] % 2 == 1 && n[i] > 1 && n[i] < lanes::limit);
    std::uint64_t ninv[ifma::fermat_width], one[ifma::fermat_width];
    for (int i = 0; i < ifma::fermat_width; ++i) {
        ninv[i] = inverse_mod_r(n[i]) & lanes::low52;
        one[i] = lanes::limit % n[i];  // 2^52 mod n: the form of 1
    }
    fermat_lanes(n, ninv, one, composite);
}

}  // namespace fenjie

#endif
