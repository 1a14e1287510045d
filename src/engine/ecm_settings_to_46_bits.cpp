// The elliptic-curve settings of split() for composites of 35 to 46 bits
// (ecm_settings.hpp says why they are compiled apart).
#include "ecm_settings.hpp"

namespace fenjie {

template std::uint64_t ecm_curve<cheap_curve, lazy_ops>(const montgomery&, const curve_start&);
template std::uint64_t ecm_stages<cheap_curve, lazy_ops, true>(const montgomery&, std::uint64_t,
                                                               std::uint64_t);
template std::uint64_t pollard_brent<lazy_ops>(std::uint64_t);
template std::uint64_t rho_pair<lazy_ops>(const montgomery&, std::uint64_t, std::uint64_t);

template std::uint64_t ecm_split<ecm_plan<25, 1250>, lazy_ops>(std::uint64_t, int);
template std::uint64_t ecm_split<ecm_plan<40, 2000>, lazy_ops>(std::uint64_t, int);
template std::uint64_t ecm_split<ecm_plan<50, 2500>, lazy_ops>(std::uint64_t, int);

}  // namespace fenjie
