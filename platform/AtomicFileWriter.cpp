// Saving a file so that it is either wholly replaced or left as it was: temporary file, sync, rename.
#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/Translation.h"

namespace sarnox {
namespace {

std::string errorText(int errorNumber) {
    char buffer[256];
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The file a save to `path` must replace: where a symbolic link points
/// (through a chain of links) when the path is one, else the path itself. A
/// link that points at nothing yet still names the file to make: the link
/// stays and the save makes its target. Empty (errno ELOOP) for a chain that
/// does not end.
std::string resolveTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) return current;
        target[length] = '\0';
        // A relative link is read from the folder holding it.
        current = target[0] == '/' ? std::string(target) : folderOf(current) + "/" + target;
    }
    errno = ELOOP;
    return std::string();
}

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& targetPath) : requestedPath_(targetPath) {
    if (targetPath.empty() || targetPath.back() == '/') fail(tr("Not a file name"), 0);
    targetPath_ = resolveTarget(targetPath);
    if (targetPath_.empty()) fail(std::string(), ELOOP);

    struct stat existing;
    const bool exists = ::stat(targetPath_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) fail(std::string(), EISDIR);

    // A fresh name in the target's folder, so that the rename stays on one file system.
    const std::string stem = folderOf(targetPath_) + "/." + nameOf(targetPath_) + ".tmp";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporaryPath_ = stem + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter.fetch_add(1));
        fd_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temporaryPath_.clear();
        fail(std::string(), error);
    }
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) fail(std::string(), errno);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
    if (fd_ < 0) fail(tr("The file is already closed"), 0);
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(std::string(), errno);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void AtomicFileWriter::commit() {
    if (fd_ < 0) fail(tr("The file is already closed"), 0);
    if (::fsync(fd_) != 0) fail(std::string(), errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(std::string(), errno);
    if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) fail(std::string(), errno);
    committed_ = true;
    temporaryPath_.clear();

    // Make the rename itself durable; a folder that cannot be synced changes nothing for the caller.
    const int folder = ::open(folderOf(targetPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void AtomicFileWriter::writeFile(const std::string& targetPath, std::string_view bytes) {
    AtomicFileWriter writer(targetPath);
    writer.write(bytes);
    writer.commit();
}

void AtomicFileWriter::fail(const std::string& reasonOrEmpty, int errorNumber) {
    discard();
    const std::string reason = reasonOrEmpty.empty() ? errorText(errorNumber) : reasonOrEmpty;
    throw FileWriteError(tr("Unable to write") + " \"" + requestedPath_ + "\": " + reason, requestedPath_);
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace sarnox
