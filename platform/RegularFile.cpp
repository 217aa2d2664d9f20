// Reading a whole file of outside input that must be a regular file: never a pipe, a device or a folder.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sarnox {

FileReadRefusal readRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes,
                                LongerFile longer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileReadRefusal::Missing;
    struct stat info {};
    FileReadRefusal refusal = FileReadRefusal::None;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        refusal = FileReadRefusal::NotRegular;
    else if (static_cast<unsigned long long>(info.st_size) > maxBytes && longer == LongerFile::Refuse)
        refusal = FileReadRefusal::TooLarge;
    std::string data;
    if (refusal == FileReadRefusal::None) {
        // The size when opened bounds the read: a file growing meanwhile gives no more
        data.resize(static_cast<std::size_t>(std::min<unsigned long long>(static_cast<unsigned long long>(info.st_size), maxBytes)));
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, &data[done], data.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                refusal = FileReadRefusal::Unreadable;
                break;
            }
            if (got == 0) break;  // shorter than it was: what is there
            done += static_cast<std::size_t>(got);
        }
        data.resize(done);
    }
    ::close(fd);
    if (refusal == FileReadRefusal::None) bytes.swap(data);
    return refusal;
}

}  // namespace sarnox
