// The elliptic-curve settings of split() for composites of 63 and 64 bits
// (ecm_settings.hpp says why they are compiled apart).
#include "ecm_settings.hpp"

namespace fenjie {

template std::uint64_t ecm_curve<cheap_curve, exact_ops>(const montgomery&, const curve_start&);
template std::uint64_t ecm_split<ecm_plan<200, 10000>, exact_ops, cheap_curve>(std::uint64_t, int);

}  // namespace fenjie
