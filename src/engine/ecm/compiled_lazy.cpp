// The scalar elliptic-curve runs in lazy arithmetic (ecm/compiled.hpp).
#include "ecm/compiled.hpp"

namespace fenjie {

// Needs n below 2^60, since lazy_ops drops every conditional correction.
template std::uint64_t ecm_split<lazy_ops>(std::uint64_t, const ecm_plan&, int, const ecm_plan*,
                                           pair_product_fn);
template std::uint64_t ecm_try<lazy_ops>(const montgomery&, curve_sequence&, const ecm_plan&, int,
                                         const ecm_plan*, pair_product_fn);
// The careful variant, which ecm_curve restarts from the same a24 and x0 when a fast run's gcd is
// n itself.
template std::uint64_t ecm_stages<lazy_ops, true>(const montgomery&, const ecm_plan&, std::uint64_t,
                                                  std::uint64_t, pair_product_fn);
// ecm_split ends here when its curves return 1.
template std::uint64_t pollard_brent<lazy_ops>(std::uint64_t);

}  // namespace fenjie
