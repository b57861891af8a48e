#ifndef VEXMIRA_TESTS_ONE_CPU_AFFINITY_H
#define VEXMIRA_TESTS_ONE_CPU_AFFINITY_H

#include <sched.h>

// Confines the calling thread, and the threads and processes it starts
// meanwhile, to the first processor of its affinity mask, as taskset or a
// container's cpuset would, for as long as it lives; the mask before is put
// back at the end. Pinned() tells whether the mask could be changed.
class OneCpuAffinity {
public:
    OneCpuAffinity()
    {
        if (sched_getaffinity(0, sizeof m_saved, &m_saved) != 0)
            return;
        int first = 0;
        while (!CPU_ISSET(first, &m_saved))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        m_bPinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpuAffinity()
    {
        if (m_bPinned)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    OneCpuAffinity(const OneCpuAffinity&) = delete;
    OneCpuAffinity& operator=(const OneCpuAffinity&) = delete;

    bool Pinned() const { return m_bPinned; }
    // The processors allowed before.
    int SavedCount() const { return CPU_COUNT(&m_saved); }

private:
    cpu_set_t m_saved{};
    bool m_bPinned = false;
};

#endif
