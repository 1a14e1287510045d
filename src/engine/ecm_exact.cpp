// The scalar elliptic-curve runs in exact arithmetic (ecm_compiled.hpp).
#include "ecm_compiled.hpp"

namespace fenjie {

template std::uint64_t ecm_split<exact_ops>(std::uint64_t, const ecm_plan&, int, const ecm_plan*);
template std::uint64_t ecm_try<exact_ops>(const montgomery&, curve_sequence&, const ecm_plan&, int,
                                          const ecm_plan*);
template std::uint64_t ecm_stages<exact_ops, true>(const montgomery&, const ecm_plan&,
                                                   std::uint64_t, std::uint64_t);
template std::uint64_t pollard_brent<exact_ops>(std::uint64_t);

}  // namespace fenjie
