#ifndef VEXMIRA_CLI_INTERRUPT_CLEANUP_H
#define VEXMIRA_CLI_INTERRUPT_CLEANUP_H

namespace vexmira {

// SIGINT, SIGTERM and SIGHUP end the program at once with status 128 + the
// signal number and one line on stderr, after removing the temporary file
// that is registered at that moment, if any. Installed by the program's
// main(); tests that run the command in their own process leave it out.
void InstallInterruptCleanup();

// The name the handler removes; nullptr for none. The text is copied.
void SetRemoveOnInterrupt(const char* path);

// A progress line is open on the terminal: the handler's line starts on a
// line of its own.
void SetProgressLineOpen(bool open);

}  // namespace vexmira

#endif
