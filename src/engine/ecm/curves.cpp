// The walk along the curves of one number (ecm/curves.hpp).
#include "ecm/curves.hpp"

namespace fenjie {

curve_fractions curve_sequence::next_fractions() {
    const int k = count_++;
    if (k < table_count_) return table_curve_fractions(m_, seed_, k);
    if (k == table_count_) {
        const family_pair first = family_multiple_pair(family_first(seed_), m_);
        q_ = first.q;
        next_ = first.next;
    } else {
        const family_point after = family_add_p0(next_, q_, m_);
        q_ = next_;
        next_ = after;
    }
    return family_fractions(q_, m_);
}

}  // namespace fenjie
