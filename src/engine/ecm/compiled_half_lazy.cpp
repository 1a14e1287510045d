// The scalar elliptic-curve runs in half-lazy arithmetic (ecm/compiled.hpp).
#include "ecm/compiled.hpp"

namespace fenjie {

template std::uint64_t ecm_split<half_lazy_ops>(std::uint64_t, const ecm_plan&, int,
                                                const ecm_plan*, pair_product_fn);
template std::uint64_t ecm_try<half_lazy_ops>(const montgomery&, curve_sequence&, const ecm_plan&,
                                              int, const ecm_plan*, pair_product_fn);

}  // namespace fenjie
