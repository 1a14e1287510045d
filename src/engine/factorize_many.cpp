// factorize_many(): several numbers at once.  Each number goes through the
// driver as factorize() takes it, except that the composite parts the
// lanes split better together are set aside; then they are split side by
// side (split_many), and what each split leaves is finished one number at
// a time, as factorize() would.
#include <fenjie/factorize.hpp>

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "contract.hpp"
#include "factorize_parts.hpp"
#include "lanes/ifma.hpp"
#include "split/split.hpp"

namespace fenjie {
namespace {

// The numbers taken into one batch of the lanes.  Each sets aside at most
// one part: the parts set aside are above 2^38 (splits_in_batch) and
// multiply to a divisor of the number, below 2^64.  The more parts of a
// size, the fewer rounds run with lanes shared by the last few: 256 beat
// 64 on balanced products of 36 to 52 bits (bench/lanes), and 1024 beat
// 256 on uniform random numbers, whose parts of 53 to 63 bits spread over
// several settings (bench/compare, uniform).
//
// The batch keeps ten bytes a part on the stack (its value, where its
// divisor then goes, and its number's place) and nothing a number: what
// a number needs meanwhile waits in its own answer's room, which the
// caller gave (out[i]), before that answer is made.  A number with a part
// aside has at most 25 factors in its answer so far (its rest is below
// 2^26), so that the last entry of its room holds the part.
constexpr std::size_t numbers_a_batch = ifma::most_numbers;
constexpr int most_parts = static_cast<int>(numbers_a_batch);
constexpr int part_room = max_factors - 1;

class batch_parts final : public deferred_parts {
public:
    bool take(std::uint64_t part) override {
        if (count == most_parts || !splits_in_batch(part)) return false;
        FENJIE_EXPECTS(count == 0 || part_of[count - 1] != owner);  // one part a number
        part_of[count] = owner;
        parts[count++] = part;
        return true;
    }

    // Puts the parts in order of their batch_class, in the order they came
    // within a class, as split_many takes them: a counting sort, each part
    // moved to its place in turn by swaps.
    void order() {
        int start[batch_classes + 1] = {};
        for (int k = 0; k < count; ++k) ++start[batch_class(parts[k]) + 1];
        for (int c = 0; c < batch_classes; ++c) start[c + 1] += start[c];
        for (int k = 0; k < count; ++k)
            place[k] = static_cast<std::uint16_t>(start[batch_class(parts[k])]++);
        for (int k = 0; k < count; ++k)
            while (place[k] != k) {
                const int j = place[k];
                std::swap(parts[k], parts[j]);
                std::swap(part_of[k], part_of[j]);
                std::swap(place[k], place[j]);
            }
    }

    std::uint64_t parts[most_parts];  // then their divisors (split_many)
    std::uint16_t part_of[most_parts];
    std::uint16_t place[most_parts];
    int count = 0;
    std::uint16_t owner = 0;  // the number now going through the driver, from the batch's start
};
static_assert(numbers_a_batch <= 65536, "a number's place in the batch fits in 16 bits");

// Sets known[i] to n[i] for each n[i], start <= i < end, that Fermat's
// test in the lanes proves composite, and to 0 for the others:
// most composites among the odd numbers of 24 to 52 bits, whose exact
// primality test (the first the driver would run on them) costs far more.
// Below 2^24 the driver's trial division settles most numbers without
// one.
template <typename Known>
void composites_of(const std::uint64_t* n, std::size_t start, std::size_t end, Known known) {
    for (std::size_t i = start; i < end; ++i) known(i) = 0;
    if (!ifma::in_use()) return;
    std::uint64_t group[ifma::fermat_width] = {};
    std::size_t where[ifma::fermat_width] = {};
    int size = 0;
    auto test = [&] {
        for (int k = size; k < ifma::fermat_width; ++k) group[k] = group[0];  // a full vector
        bool composite[ifma::fermat_width];
        ifma::fermat_composites(group, composite);
        for (int k = 0; k < size; ++k)
            if (composite[k]) known(where[k]) = group[k];
        size = 0;
    };
    for (std::size_t i = start; i < end; ++i) {
        if (n[i] % 2 == 0 || n[i] < (std::uint64_t{1} << 24) || n[i] >= lanes::limit) continue;
        group[size] = n[i];
        where[size++] = i;
        if (size == ifma::fermat_width) test();
    }
    if (size > 0) test();
}

}  // namespace

void factorize_many(const std::uint64_t* n, std::size_t count, factorization* out) {
    for (std::size_t start = 0; start < count; start += numbers_a_batch) {
        const std::size_t end = std::min(count, start + numbers_a_batch);
        // Each answer is made where it goes (a new object in out[i]'s
        // place, which a trivial type allows): an assignment would copy all
        // of its room, whatever its count.
        static_assert(std::is_trivially_destructible_v<factorization>);
        if (end - start == 1) {  // nothing to work on side by side
            ::new (static_cast<void*>(out + start)) factorization(factorize(n[start]));
            continue;
        }
        batch_parts later;
        // Each number's known composite waits in its answer's first entry.
        composites_of(n, start, end,
                      [out](std::size_t i) -> std::uint64_t& { return out[i].prime[0]; });
        for (std::size_t i = start; i < end; ++i) {
            later.owner = static_cast<std::uint16_t>(i - start);
            const int parts_before = later.count;
            const std::uint64_t known = out[i].prime[0];
            ::new (static_cast<void*>(out + i)) factorization(factorize_parts(n[i], &later, known));
            if (later.count > parts_before) {
                FENJIE_EXPECTS(out[i].count < part_room);
                out[i].prime[part_room] = later.parts[later.count - 1];
            }
        }
        if (later.count == 0) continue;
        later.order();
        split_many(later.parts, later.parts, later.count);  // each part's divisor in its place
        for (int k = 0; k < later.count; ++k) {
            factorization& f = out[start + later.part_of[k]];
            const std::uint64_t part = f.prime[part_room], divisor = later.parts[k];
            factor_rest(divisor, f);
            factor_rest(part / divisor, f);
            sort_ascending(f);  // each number has one part at most
        }
    }
}

}  // namespace fenjie
