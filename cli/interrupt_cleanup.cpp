#include "interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <limits.h>
#include <unistd.h>

namespace vexmira {

namespace {

// Everything the handler reads is set up before the flag that points to it,
// and the handler calls only async-signal-safe functions.
char g_removePath[PATH_MAX + 1];
std::atomic<bool> g_removePending{false};
std::atomic<bool> g_progressOpen{false};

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
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    WriteAll("vexmira-render: interrupted by ");
    WriteAll(name);
    WriteAll("\n");
    _exit(128 + signal);
}

}  // namespace

void InstallInterruptCleanup()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits until the first has ended
    // the program.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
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
