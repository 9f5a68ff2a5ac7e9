/*
 * Builds the version text and settles a command's exit status by flushing its output streams.
 */
#include "engine/ProgramOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace engine {

std::string versionText(const char* program) {
    return std::string(program) + " " + SOUNDALIKE_VERSION +
           "\n"
           "Copyright (C) 2026 the Soundalike developers.\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

int checkedExitStatus(const char* program, int status) {
    // std::cout writes through stdout's buffer: one flush of stdout sends both.
    errno = 0;
    const int flushed = std::fflush(stdout);
    // Saved at once, since later calls may overwrite errno.
    const int outErrno = flushed != 0 ? errno : 0;
    std::cout.flush();
    // The stream's error flag also catches a write that failed before this flush; the message then
    // gives no reason.
    const bool outFailed = flushed != 0 || std::ferror(stdout) || std::cout.fail();
    std::cerr.flush();
    if (outFailed) {
        std::fprintf(stderr, "%s: write error%s%s\n", program, outErrno ? ": " : "",
                     outErrno ? std::strerror(outErrno) : "");
    }
    // Tested after the message above, so failing to print that counts too.
    const bool errFailed = std::cerr.fail() || std::fflush(stderr) != 0 || std::ferror(stderr);
    // A failure status is kept: 2 stays 2.
    return (outFailed || errFailed) && status == 0 ? 1 : status;
}

} // namespace engine
