// The elliptic-curve settings of split() for composites of 47 to 58 bits
// (ecm_settings.hpp says why they are compiled apart).
#include "ecm_settings.hpp"

namespace fenjie {

template std::uint64_t ecm_stages<ecm_plan<70, 3500>, lazy_ops, true>(const montgomery&,
                                                                      std::uint64_t, std::uint64_t);
template std::uint64_t
ecm_stages<ecm_plan<100, 5000>, lazy_ops, true>(const montgomery&, std::uint64_t, std::uint64_t);

template std::uint64_t ecm_split<ecm_plan<70, 3500>, lazy_ops>(std::uint64_t, int);
template std::uint64_t ecm_split<ecm_plan<100, 5000>, lazy_ops>(std::uint64_t, int);
template std::uint64_t ecm_split<ecm_plan<100, 5000>, lazy_ops, cheap_curve>(std::uint64_t, int);

}  // namespace fenjie
