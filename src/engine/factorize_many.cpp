// factorize_many(): several numbers at once.  Each number goes through the
// driver as factorize() takes it, except that the composite parts the
// lanes split better together are set aside; then they are split side by
// side (split_many), and what each split leaves is finished one number at
// a time, as factorize() would.
#include <fenjie/factorize.hpp>

#include <algorithm>
#include <new>
#include <type_traits>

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
// several settings (bench/compare, uniform).  The batch's
// tables then take about 200 KB of stack, far inside a thread's.
constexpr std::size_t numbers_a_batch = 1024;
constexpr int most_parts = static_cast<int>(numbers_a_batch);

class batch_parts final : public deferred_parts {
public:
    bool take(std::uint64_t part) override {
        if (count == most_parts || !splits_in_batch(part)) return false;
        part_of[count] = owner;
        parts[count++] = part;
        return true;
    }

    std::uint64_t parts[most_parts];
    std::size_t part_of[most_parts];
    int count = 0;
    std::size_t owner = 0;  // the number now going through the driver
};

// Sets known[i - start] to n[i] for each n[i], start <= i < end, that
// Fermat's test in the lanes proves composite, and to 0 for the others:
// most composites among the odd numbers of 24 to 52 bits, whose exact
// primality test (the first the driver would run on them) costs far more.
// Below 2^24 the driver's trial division settles most numbers without
// one.
void composites_of(const std::uint64_t* n, std::size_t start, std::size_t end,
                   std::uint64_t* known) {
    for (std::size_t i = start; i < end; ++i) known[i - start] = 0;
    if (!ifma::in_use()) return;
    std::uint64_t group[ifma::fermat_width] = {};
    std::size_t where[ifma::fermat_width] = {};
    int size = 0;
    auto test = [&] {
        for (int k = size; k < ifma::fermat_width; ++k) group[k] = group[0];  // a full vector
        bool composite[ifma::fermat_width];
        ifma::fermat_composites(group, composite);
        for (int k = 0; k < size; ++k)
            if (composite[k]) known[where[k] - start] = group[k];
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
        std::uint64_t known[numbers_a_batch];
        composites_of(n, start, end, known);
        for (std::size_t i = start; i < end; ++i) {
            later.owner = i;
            ::new (static_cast<void*>(out + i))
                factorization(factorize_parts(n[i], &later, known[i - start]));
        }
        if (later.count == 0) continue;
        std::uint64_t divisor[most_parts];
        split_many(later.parts, divisor, later.count);
        for (int k = 0; k < later.count; ++k) {
            factorization& f = out[later.part_of[k]];
            factor_rest(divisor[k], f);
            factor_rest(later.parts[k] / divisor[k], f);
        }
        for (int k = 0; k < later.count; ++k)
            if (k == 0 || later.part_of[k] != later.part_of[k - 1])
                sort_ascending(out[later.part_of[k]]);
    }
}

}  // namespace fenjie
