// The operating system's answers that fenjie reads, checked against what
// this test makes them be.
#include <gtest/gtest.h>

#include <sched.h>

#include "platform.hpp"

namespace {

// This thread's affinity mask set for the length of one test, and the
// original put back afterwards.
class affinity {
public:
    affinity() { ok_ = sched_getaffinity(0, sizeof original_, &original_) == 0; }
    ~affinity() {
        if (ok_) (void)sched_setaffinity(0, sizeof original_, &original_);
    }
    affinity(const affinity&) = delete;
    affinity& operator=(const affinity&) = delete;

    bool ok() const { return ok_; }
    const cpu_set_t& original() const { return original_; }

    // Restricts this thread to the first `count` processors of the
    // original mask; false if the mask has fewer or the call failed.
    bool restrict_to(int count) {
        cpu_set_t set;
        CPU_ZERO(&set);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &original_)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        return taken == count && sched_setaffinity(0, sizeof set, &set) == 0;
    }

private:
    cpu_set_t original_{};
    bool ok_ = false;
};

// The count follows the affinity mask, as nproc's does, not the number of
// processors the machine has.
TEST(Platform, ProcessorCountIsTheAffinityMasks) {
    affinity a;
    ASSERT_TRUE(a.ok());
    const int all = CPU_COUNT(&a.original());
    EXPECT_EQ(fenjie::platform_processor_count(), static_cast<unsigned>(all));
    ASSERT_TRUE(a.restrict_to(1));
    EXPECT_EQ(fenjie::platform_processor_count(), 1u);
    if (all < 2) GTEST_SKIP() << "one processor only: no mask of two to set";
    ASSERT_TRUE(a.restrict_to(2));
    EXPECT_EQ(fenjie::platform_processor_count(), 2u);
}

}  // namespace
