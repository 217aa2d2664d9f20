// gizmol_plugin_query: looks at one plug-in library and sends what it found; the plug-in scan runs it per file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vst/PluginQuery.h"

namespace {

bool writeAll(int fd, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Usage: gizmol_plugin_query <library> [<answer descriptor>]
// Without a descriptor the answer goes to standard output (for a person at a terminal).
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: gizmol_plugin_query <library> [<answer descriptor>]\n");
        return 2;
    }
    int answerFd = STDOUT_FILENO;
    if (argc == 3) {
        char* end = nullptr;
        const long given = std::strtol(argv[2], &end, 10);
        if (!end || *end != '\0' || given < 0 || given > 1024) return 2;
        // Moved out of the plug-in's way: not inherited by programs it runs
        answerFd = ::fcntl(static_cast<int>(given), F_DUPFD_CLOEXEC, 64);
        if (answerFd < 0) return 2;
        ::close(static_cast<int>(given));
    }
    const std::string text = sarnox::formatQueryResult(sarnox::queryLibraryHere(argv[1]));
    std::fflush(stdout);
    const bool sent = writeAll(answerFd, argc == 3 ? sarnox::frameQueryAnswer(text) : text);
    // Leave without running the library's static destructors (it may be broken).
    std::_Exit(sent ? 0 : 1);
}
