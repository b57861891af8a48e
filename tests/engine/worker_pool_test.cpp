#include "engine/render/worker_pool.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/grid_renderer.h"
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

// Tasks pick buffers by their thread number: every number lies within the
// pool, and no two tasks holding the same one overlap.
TEST_P(WorkerPoolTest, ThreadNumbersAreNeverSharedAtOnce)
{
    const PoolCase c = GetParam();
    WorkerPool pool(c.threads);
    std::vector<std::atomic<int>> holding(c.threads);
    std::atomic<int> outside{0};
    std::atomic<int> shared{0};
    std::atomic<int> ran{0};
    for (int round = 0; round < 50; ++round) {
        pool.RunOnThreads(c.tasks, [&](int, int thread) {
            ran.fetch_add(1);
            if (thread < 0 || thread >= c.threads) {
                outside.fetch_add(1);
                return;
            }
            if (holding[thread].fetch_add(1) != 0)
                shared.fetch_add(1);
            // Long enough for another thread to come by.
            volatile int spin = 0;
            for (int k = 0; k < 1000; ++k)
                spin = spin + 1;
            holding[thread].fetch_sub(1);
        });
    }
    EXPECT_EQ(ran.load(), 50 * c.tasks);
    EXPECT_EQ(outside.load(), 0);
    EXPECT_EQ(shared.load(), 0);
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

// A renderer runs on as many threads as the affinity mask allows, unless
// told a number; 0 goes back to the mask.
TEST(GridRendererThreadsTest, ThreadCountFollowsTheAffinityMaskUnlessGiven)
{
    const OneCpuAffinity pinned;
    ASSERT_TRUE(pinned.Pinned());
    GridRenderer renderer;
    EXPECT_EQ(renderer.ThreadCount(), 1) << "one processor allowed";
    renderer.SetThreadCount(3);
    EXPECT_EQ(renderer.ThreadCount(), 3);
    renderer.SetThreadCount(0);
    EXPECT_EQ(renderer.ThreadCount(), 1) << "0 asks for the processors allowed";
}

}  // namespace
}  // namespace vexmira
