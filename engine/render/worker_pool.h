#ifndef VEXMIRA_ENGINE_RENDER_WORKER_POOL_H
#define VEXMIRA_ENGINE_RENDER_WORKER_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vexmira {

// A fixed set of threads, started once and kept: starting a thread costs
// about as much as rendering a small picture. Run() hands out task numbers
// in turn to the workers and the calling thread, and returns when every task
// is done.
class WorkerPool {
public:
    // threads counts the calling thread too; 1 starts no thread at all.
    // Throws std::system_error when a thread cannot start.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // task(n) for n = 0..count-1; the tasks must not throw.
    void Run(int count, const std::function<void(int)>& task);

    // The same with the number of the thread that runs each task, 0 for the
    // calling thread and 1..Threads()-1 for the workers: no two tasks with
    // the same thread number run at once, so it can pick a buffer of its own.
    void RunOnThreads(int count, const std::function<void(int task, int thread)>& task);

private:
    void WorkerLoop(int thread);
    void StopWorkers();
    void TakeTasks(int thread);

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int, int)>* m_pTask = nullptr;
    int m_nCount = 0;
    std::atomic<int> m_nNext{0};
    std::uint64_t m_nGeneration = 0;
    int m_nBusy = 0;
    bool m_bStopping = false;
};

// The processors the calling thread may run on (its affinity mask), at
// least 1.
int AvailableCores();

}  // namespace vexmira

#endif
