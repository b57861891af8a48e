#include "interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace vexmira {

namespace {

// Everything the handler reads is set up before the flag that points to it,
// and the handler calls only async-signal-safe functions.
char g_removePath[PATH_MAX + 1];
std::atomic<bool> g_removePending{false};
std::atomic<bool> g_progressOpen{false};
// "SIGINT", "SIGRTMIN+3" ...: written before any handler is installed.
char g_signalNames[NSIG][16];

// The signals whose default action ends the process and that a user or the
// system sends from outside (not faults of the program itself).
const int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

template <typename Visit>
void ForEachEndingSignal(Visit visit)
{
    for (int signal : kEndingSignals)
        visit(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        visit(signal);
}

void WriteAll(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void OnInterrupt(int signal)
{
    if (g_removePending.load())
        unlink(g_removePath);
    if (g_progressOpen.load())
        WriteAll("\n");
    WriteAll("vexmira-render: interrupted by ");
    WriteAll(signal > 0 && signal < NSIG ? g_signalNames[signal] : "a signal");
    WriteAll("\n");
    _exit(128 + signal);
}

}  // namespace

void OpenClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            // The lowest free descriptor is this one, as those below are open.
            const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd)
                close(opened);
        }
    }
}

void InstallInterruptCleanup()
{
    ForEachEndingSignal([](int signal) {
        const char* abbreviation = sigabbrev_np(signal);
        char* name = g_signalNames[signal];
        if (signal >= SIGRTMIN && signal != SIGRTMIN)
            std::snprintf(name, sizeof g_signalNames[signal], "SIGRTMIN+%d", signal - SIGRTMIN);
        else if (signal == SIGRTMIN)
            std::snprintf(name, sizeof g_signalNames[signal], "SIGRTMIN");
        else if (abbreviation != nullptr)
            std::snprintf(name, sizeof g_signalNames[signal], "SIG%s", abbreviation);
        else
            std::snprintf(name, sizeof g_signalNames[signal], "signal %d", signal);
    });
    // Writes to a closed pipe or past the file size limit fail with an error
    // of their own, reported like any other failed write, instead of ending
    // the program silently.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first has ended
    // the program.
    ForEachEndingSignal([&action](int signal) { sigaddset(&action.sa_mask, signal); });
    // A signal ignored at start stays ignored (nohup, background jobs).
    ForEachEndingSignal([&action](int signal) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    });
}

InterruptsHeld::InterruptsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    ForEachEndingSignal([&held](int signal) { sigaddset(&held, signal); });
    pthread_sigmask(SIG_BLOCK, &held, &m_before);
}

InterruptsHeld::~InterruptsHeld()
{
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

void SetRemoveOnInterrupt(const char* path)
{
    g_removePending.store(false);
    if (path == nullptr || std::strlen(path) > PATH_MAX)
        return;
    std::strcpy(g_removePath, path);
    g_removePending.store(true);
}

void SetProgressLineOpen(bool open)
{
    g_progressOpen.store(open);
}

}  // namespace vexmira
