#include "engine/worker_pool.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>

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
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(AvailableCores(), CPU_COUNT(&saved));
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int cores = AvailableCores();
    sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(cores, 1);
}

}  // namespace
}  // namespace vexmira
