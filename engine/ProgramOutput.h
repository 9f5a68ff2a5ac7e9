#pragma once
#include <string>

namespace engine {

// What the game's commands print for --version: the program, the version and the licence.
std::string versionText(const char* program);

// The exit status once everything written to standard output and standard error has been
// flushed: a write that failed on either (a full disk, a closed pipe when SIGPIPE is ignored)
// turns a status of 0 into 1, with one line on standard error naming the program, so that a
// lost result never passes for a success. The streams stay open: a thread may still log while
// the process exits.
int checkedExitStatus(const char* program, int status);

} // namespace engine
