#include "engine/render/worker_pool.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "tests/one_cpu_affinity.h"

namespace vexmira {
namespace {

struct PoolCase {
    int threads;
    int tasks;
};

class WorkerPoolTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(WorkerPoolTest, RunsEveryTaskOnceEachTime)
{
    const PoolCase c = GetParam();
    WorkerPool pool(c.threads);
    EXPECT_EQ(pool.Threads(), c.threads);
    // The same pool again and again: no run may lose or repeat a task of
    // the one before.
    for (int round = 0; round < 50; ++round) {
        std::vector<std::atomic<int>> seen(c.tasks);
        pool.Run(c.tasks, [&](int n) { seen[n].fetch_add(1); });
        for (int n = 0; n < c.tasks; ++n)
            ASSERT_EQ(seen[n].load(), 1) << "task " << n << ", round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkerPoolTest,
                         ::testing::Values(PoolCase{1, 10}, PoolCase{2, 0}, PoolCase{2, 1}, PoolCase{3, 2},
                                           PoolCase{4, 1000}),
                         [](const auto& info) {
                             return std::to_string(info.param.threads) + "_threads_" +
                                    std::to_string(info.param.tasks) + "_tasks";
                         });

// The count follows the affinity mask (taskset, container cpusets), not the
// processors of the machine.
TEST(AvailableCoresTest, CountsTheProcessorsOfTheAffinityMask)
{
    int before = 0;
    {
        const OneCpuAffinity pinned;
        ASSERT_TRUE(pinned.Pinned());
        before = pinned.SavedCount();
        EXPECT_EQ(AvailableCores(), 1);
    }
    EXPECT_EQ(AvailableCores(), before);
}

}  // namespace
}  // namespace vexmira
