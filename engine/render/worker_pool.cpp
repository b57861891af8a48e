#include "engine/render/worker_pool.h"

#include <cerrno>

#include <sched.h>

namespace vexmira {

WorkerPool::WorkerPool(int threads)
{
    // A thread that cannot start (no memory, a process limit) throws; the
    // ones already started are stopped first, as a half-built pool has no
    // destructor to do it and its waiting workers would outlive it.
    try {
        m_workers.reserve(threads > 1 ? static_cast<std::size_t>(threads - 1) : 0);
        for (int n = 1; n < threads; ++n)
            m_workers.emplace_back([this, n] { WorkerLoop(n); });
    } catch (...) {
        StopWorkers();
        throw;
    }
}

WorkerPool::~WorkerPool()
{
    StopWorkers();
}

void WorkerPool::StopWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void WorkerPool::Run(int count, const std::function<void(int)>& task)
{
    RunOnThreads(count, [&task](int n, int) { task(n); });
}

void WorkerPool::RunOnThreads(int count, const std::function<void(int, int)>& task)
{
    if (count <= 0)
        return;
    if (m_workers.empty() || count == 1) {
        for (int n = 0; n < count; ++n)
            task(n, 0);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pTask = &task;
        m_nCount = count;
        m_nNext.store(0, std::memory_order_relaxed);
        m_nBusy = static_cast<int>(m_workers.size());
        ++m_nGeneration;
    }
    m_wake.notify_all();
    TakeTasks(0);
    // A worker that wakes late finds no task left and reports at once.
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_nBusy == 0; });
    m_pTask = nullptr;
}

void WorkerPool::TakeTasks(int thread)
{
    for (;;) {
        const int n = m_nNext.fetch_add(1, std::memory_order_relaxed);
        if (n >= m_nCount)
            return;
        (*m_pTask)(n, thread);
    }
}

void WorkerPool::WorkerLoop(int thread)
{
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_bStopping || m_nGeneration != seen; });
            if (m_bStopping)
                return;
            seen = m_nGeneration;
        }
        TakeTasks(thread);
        bool last = false;
        {
            std::lock_guard lock(m_mutex);
            last = --m_nBusy == 0;
        }
        if (last)
            m_done.notify_one();
    }
}

// hardware_concurrency() counts every processor of the machine; the
// affinity mask holds those this process may run on (taskset, cpusets of
// containers). The mask is grown until it holds every processor the kernel
// knows of.
int AvailableCores()
{
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        const int result = sched_getaffinity(0, bytes, set);
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (result == 0)
            return count > 0 ? count : 1;
        if (errno != EINVAL)
            break;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace vexmira
