// Plain diagnostic lines on standard output and standard error.
#include "platform/Log.h"

#include <stdio.h>  // flockfile

#include <cstdio>

namespace sarnox {

void logLine(const std::string& text) {
    // One line at a time: lines from several threads never mix.
    flockfile(stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

void logErrorLine(const std::string& text) {
    // One line at a time: lines from several threads never mix.
    flockfile(stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

}  // namespace sarnox
