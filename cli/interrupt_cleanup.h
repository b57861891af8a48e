#ifndef VEXMIRA_CLI_INTERRUPT_CLEANUP_H
#define VEXMIRA_CLI_INTERRUPT_CLEANUP_H

#include <signal.h>

namespace vexmira {

// Every signal sent from outside whose default action ends the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM ...) ends it at once
// with status 128 + the signal number and one line on stderr, after removing
// the temporary file that is registered at that moment, if any. A signal
// ignored at start stays ignored. SIGPIPE and SIGXFSZ are ignored, so that
// such a write fails with an error instead. Installed by the program's
// main(); tests that run the command in their own process leave it out.
void InstallInterruptCleanup();

// Descriptors 0 to 2 that are closed at start are opened on /dev/null, so
// that no file the program opens takes their place.
void OpenClosedStandardDescriptors();

// While one lives, the signals of the handler are blocked on the calling
// thread; a thread started meanwhile keeps them blocked for good. Threads
// started and stopped this way never run the handler themselves, and the
// handler never ends the program while one of them has ended unjoined.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t m_before;
};

// The name the handler removes; nullptr for none. The text is copied.
void SetRemoveOnInterrupt(const char* path);

// A progress line is open on the terminal: the handler's line starts on a
// line of its own.
void SetProgressLineOpen(bool open);

}  // namespace vexmira

#endif
