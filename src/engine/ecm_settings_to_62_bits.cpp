// The elliptic-curve settings of split() for composites of 59 to 62 bits
// (ecm_settings.hpp says why they are compiled apart).
#include "ecm_settings.hpp"

namespace fenjie {

template std::uint64_t ecm_split<ecm_plan<150, 7000>, lazy_ops, cheap_curve>(std::uint64_t, int);
template std::uint64_t ecm_split<ecm_plan<175, 8000>, exact_ops, cheap_curve>(std::uint64_t, int);

}  // namespace fenjie
