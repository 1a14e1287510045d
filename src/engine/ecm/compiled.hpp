// The scalar elliptic-curve runs that the engine calls, declared here and
// compiled once for each arithmetic, in ecm/compiled_lazy.cpp,
// ecm/compiled_half_lazy.cpp and ecm/compiled_exact.cpp, so that a build
// compiles them in parallel and no other file compiles them again.  A plan
// is data (ecm/plan.hpp), so these few copies serve every setting that
// split() chooses.
#pragma once

#include <cstdint>

#include "ecm/ecm.hpp"

namespace fenjie {

// ecm/compiled_lazy.cpp: the sizes below 2^60, and the lanes' careful runs and
// fallback (lanes/ifma/ecm52_definitions.hpp).
extern template std::uint64_t ecm_split<lazy_ops>(std::uint64_t, const ecm_plan&, int,
                                                  const ecm_plan*, pair_product_fn);
extern template std::uint64_t ecm_try<lazy_ops>(const montgomery&, curve_sequence&, const ecm_plan&,
                                                int, const ecm_plan*, pair_product_fn);
extern template std::uint64_t ecm_stages<lazy_ops, true>(const montgomery&, const ecm_plan&,
                                                         std::uint64_t, std::uint64_t,
                                                         pair_product_fn);
extern template std::uint64_t pollard_brent<lazy_ops>(std::uint64_t);

// ecm/compiled_half_lazy.cpp: the sizes from 2^60 to below 2^62.
extern template std::uint64_t ecm_split<half_lazy_ops>(std::uint64_t, const ecm_plan&, int,
                                                       const ecm_plan*, pair_product_fn);
extern template std::uint64_t ecm_try<half_lazy_ops>(const montgomery&, curve_sequence&,
                                                     const ecm_plan&, int, const ecm_plan*,
                                                     pair_product_fn);

// ecm/compiled_exact.cpp: the sizes from 2^62, and the fallback of the
// 63-bit lanes.
extern template std::uint64_t ecm_split<exact_ops>(std::uint64_t, const ecm_plan&, int,
                                                   const ecm_plan*, pair_product_fn);
extern template std::uint64_t ecm_try<exact_ops>(const montgomery&, curve_sequence&,
                                                 const ecm_plan&, int, const ecm_plan*,
                                                 pair_product_fn);
extern template std::uint64_t ecm_stages<exact_ops, true>(const montgomery&, const ecm_plan&,
                                                          std::uint64_t, std::uint64_t,
                                                          pair_product_fn);
extern template std::uint64_t pollard_brent<exact_ops>(std::uint64_t);

}  // namespace fenjie
