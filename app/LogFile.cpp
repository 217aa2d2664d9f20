// The program's log file: opened without following links, with a fallback in the XDG state folder.
#include "app/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "app/AppPaths.h"

namespace sarnox {

namespace {

constexpr const char* logName = "gizmol.log";

// Creates each ancestor of path and then path itself with owner-only permissions, and ignores
// failures, which openIn detects. The search starts at 1 so that a leading slash gives no empty
// prefix: "/a/b" makes "/a", then "/a/b".
void makePrivateFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

}  // namespace

LogFile::~LogFile() { close(); }

int LogFile::openIn(const std::string& folder) {
    // An empty folder means the working directory, "./gizmol.log".
    std::string file = (folder.empty() ? std::string(".") : folder) + "/" + logName;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat info {};
    // A FIFO or device under that name would open, so anything but a regular file is closed and
    // refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    path_ = file;
    return fd;
}

bool LogFile::open(const std::string& folder) {
    if (isOpen()) return true;
    int fd = openIn(folder);
    if (fd < 0) {
        std::string state = xdgStateHome();
        if (!state.empty()) {
            std::string fallback = state + "/gizmol";
            makePrivateFolders(fallback);
            fd = openIn(fallback);
        }
    }
    if (fd < 0) {
        path_.clear();
        return false;
    }
    // Output already buffered by C and C++ is flushed first, so that it reaches the old
    // destination and not the log.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    // Copies at descriptor 3 or above keep the original outputs for close, and they are closed in
    // child processes started by exec.
    savedOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    savedErr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    fd_ = fd;
    return true;
}

void LogFile::close() {
    if (!isOpen()) return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    ::fsync(fd_);
    if (savedOut_ >= 0) {
        ::dup2(savedOut_, STDOUT_FILENO);
        ::close(savedOut_);
    }
    if (savedErr_ >= 0) {
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedErr_);
    }
    ::close(fd_);
    // Resetting all three makes a second close, or the destructor after close, do nothing.
    fd_ = savedOut_ = savedErr_ = -1;
}

}  // namespace sarnox
