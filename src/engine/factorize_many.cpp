// factorize_many(): several numbers at once.
#include <fenjie/factorize.hpp>

namespace fenjie {

void factorize_many(const std::uint64_t* n, std::size_t count, factorization* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = factorize(n[i]);
}

}  // namespace fenjie
