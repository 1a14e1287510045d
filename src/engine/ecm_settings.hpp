// The elliptic-curve settings that split() uses (split.cpp), declared here
// and compiled in the ecm_settings_*.cpp files, a few to a file, so that a
// build compiles them in parallel rather than in one long translation
// unit.  A setting used in split() but missing here still works: it is
// then compiled in split.cpp.
#pragma once

#include <cstdint>

#include "ecm.hpp"

namespace fenjie {

// The cheap first curve of the larger sizes.
using cheap_curve = ecm_plan<50, 2500>;

// Pieces that several settings call, compiled once too: the cheap first
// curve of the larger sizes, the careful runs that the lanes' settings
// share with the scalar ones, and the fallback.
// ecm_settings_to_46_bits.cpp
extern template std::uint64_t ecm_curve<cheap_curve, lazy_ops>(const montgomery&,
                                                               const curve_start&);
extern template std::uint64_t ecm_stages<cheap_curve, lazy_ops, true>(const montgomery&,
                                                                      std::uint64_t, std::uint64_t);
extern template std::uint64_t pollard_brent<lazy_ops>(std::uint64_t);
extern template std::uint64_t rho_pair<lazy_ops>(const montgomery&, std::uint64_t, std::uint64_t);
// ecm_settings_to_64_bits.cpp
extern template std::uint64_t ecm_curve<cheap_curve, exact_ops>(const montgomery&,
                                                                const curve_start&);
// ecm_settings_to_58_bits.cpp
extern template std::uint64_t
ecm_stages<ecm_plan<70, 3500>, lazy_ops, true>(const montgomery&, std::uint64_t, std::uint64_t);
extern template std::uint64_t
ecm_stages<ecm_plan<100, 5000>, lazy_ops, true>(const montgomery&, std::uint64_t, std::uint64_t);

// ecm_settings_to_46_bits.cpp
extern template std::uint64_t ecm_split<ecm_plan<25, 1250>, lazy_ops>(std::uint64_t, int);
extern template std::uint64_t ecm_split<ecm_plan<40, 2000>, lazy_ops>(std::uint64_t, int);
extern template std::uint64_t ecm_split<ecm_plan<50, 2500>, lazy_ops>(std::uint64_t, int);
// ecm_settings_to_58_bits.cpp
extern template std::uint64_t ecm_split<ecm_plan<70, 3500>, lazy_ops>(std::uint64_t, int);
extern template std::uint64_t ecm_split<ecm_plan<100, 5000>, lazy_ops>(std::uint64_t, int);
extern template std::uint64_t ecm_split<ecm_plan<100, 5000>, lazy_ops, cheap_curve>(std::uint64_t,
                                                                                    int);
// ecm_settings_to_62_bits.cpp
extern template std::uint64_t ecm_split<ecm_plan<150, 7000>, lazy_ops, cheap_curve>(std::uint64_t,
                                                                                    int);
extern template std::uint64_t ecm_split<ecm_plan<175, 8000>, exact_ops, cheap_curve>(std::uint64_t,
                                                                                     int);
// ecm_settings_to_64_bits.cpp
extern template std::uint64_t ecm_split<ecm_plan<200, 10000>, exact_ops, cheap_curve>(std::uint64_t,
                                                                                      int);

}  // namespace fenjie
