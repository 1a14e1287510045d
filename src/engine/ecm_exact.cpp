// The scalar elliptic-curve runs in exact arithmetic (ecm_compiled.hpp).
#include "ecm_compiled.hpp"

namespace fenjie {

template std::uint64_t ecm_split<exact_ops>(std::uint64_t, const ecm_plan&, int, const ecm_plan*);

}  // namespace fenjie
