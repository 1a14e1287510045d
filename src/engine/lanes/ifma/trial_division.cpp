// Trial division's search in the AVX-512 lanes (ifma::trial_scan): eight
// of the table's primes tested at once, by the same multiplication as
// small_primes/trial_division.hpp (a 64-bit product and a comparison,
// eight to an instruction).
#include "small_primes/trial_division.hpp"
#include "lanes/ifma.hpp"

#include <array>

#include "lanes/ifma/arithmetic52.hpp"

#if defined(FENJIE_IFMA_LANES)

namespace fenjie {
namespace {

// The table's inverses and largest quotients, each in an array of its own
// so that eight of them load as one vector.
struct trial_columns {
    alignas(64) std::uint64_t inverse[trial_count];
    alignas(64) std::uint64_t limit[trial_count];
};
constexpr trial_columns make_columns() {
    trial_columns c{};
    for (std::size_t k = 0; k < trial_count; ++k) {
        c.inverse[k] = trial_primes[k].inverse;
        c.limit[k] = trial_primes[k].limit;
    }
    return c;
}
constexpr trial_columns columns = make_columns();
static_assert(trial_count % 8 == 0);

}  // namespace

[[FENJIE_IFMA]] std::size_t ifma::trial_scan(std::uint64_t n, std::size_t i, std::size_t end) {
    const __m512i nv = _mm512_set1_epi64(static_cast<long long>(n));
    for (; i < end; i += 8) {
        if (trial_primes[i].square > n) return i;
        const __m512i q = _mm512_mullo_epi64(nv, _mm512_load_si512(columns.inverse + i));
        if (_mm512_cmple_epu64_mask(q, _mm512_load_si512(columns.limit + i)) != 0) return i;
    }
    return end;
}

}  // namespace fenjie

#endif
