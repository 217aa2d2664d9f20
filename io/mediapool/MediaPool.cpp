// The media pool: the process-wide set of audio files held for the modules that play them.
#include "io/mediapool/MediaPool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sarnox {

MediaLoadResult MediaPool::load(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        return (path.empty() || errno == ENOENT || errno == ENOTDIR) ? MediaLoadResult::NotFound
                                                                     : MediaLoadResult::Failed;
    }
    if (files_.count(path) != 0) return MediaLoadResult::AlreadyPooled;
    if (!S_ISREG(status.st_mode)) return MediaLoadResult::NotAudio;

    // Opened without blocking, and checked again on the open file, so that
    // nothing swapped in after the first look is taken for the file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return MediaLoadResult::Failed;
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    if (!regular) return MediaLoadResult::NotAudio;

    files_.emplace(path, PooledFile{});
    useCounts_[path] = 0;
    return MediaLoadResult::Loaded;
}

bool MediaPool::unload(const std::string& path) {
    auto file = files_.find(path);
    if (file == files_.end()) return false;
    if (useCount(path) != 0) return false;
    files_.erase(file);
    useCounts_.erase(path);
    return true;
}

bool MediaPool::contains(const std::string& path) const { return files_.count(path) != 0; }

std::vector<std::string> MediaPool::loadedPaths() const {
    std::vector<std::string> paths;
    paths.reserve(files_.size());
    for (const auto& entry : files_) paths.push_back(entry.first);
    return paths;
}

void MediaPool::incrementUseCount(const std::string& path) { ++useCounts_[path]; }

void MediaPool::decrementUseCount(const std::string& path) { --useCounts_[path]; }

int MediaPool::useCount(const std::string& path) const {
    auto count = useCounts_.find(path);
    return count == useCounts_.end() ? 0 : count->second;
}

void MediaPool::unloadAll() {
    files_.clear();
    useCounts_.clear();
}

}  // namespace sarnox
