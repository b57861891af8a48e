#ifndef VEXMIRA_TESTS_SUPPORT_WATCHDOG_H
#define VEXMIRA_TESTS_SUPPORT_WATCHDOG_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test program, naming what it waited for, when a call that waits
// without a limit of its own (joining a thread, a wait for the exact
// picture) is still waiting after `limit`: a hang then fails in seconds
// with a message instead of running into the test's time-out. Lives around
// that one call.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, const char* what)
        : m_thread([this, limit, what] {
              std::unique_lock lock(m_mutex);
              if (m_ended.wait_for(lock, limit, [this] { return m_bEnded; }))
                  return;
              std::fprintf(stderr, "FAIL: still waiting after %lld s for %s\n",
                           static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()),
                           what);
              std::fflush(stderr);
              std::abort();
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bEnded = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_bEnded = false;
    // Last: the thread starts once the members it reads are built.
    std::thread m_thread;
};

#endif
