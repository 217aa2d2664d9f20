// Opening files through the audio-file library safely: regular files only for reading, a temporary name for writing.
#include "io/audiofile/SoundFileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "io/audiofile/SampleFormat.h"

namespace sarnox {

std::int64_t maxFramesForFileSize(int format, int channels, std::int64_t fileBytes) {
    if (channels <= 0 || fileBytes <= 0) return 0;
    const int major = format & formatcode::majorMask;
    const bool coded = major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG || major == SF_FORMAT_MPEG;
    const int bits = bitsPerSample(format);
    if (!coded && bits > 0) return fileBytes / (static_cast<std::int64_t>(channels) * (bits / 8));
    // No overflow: a file has fewer than 2^63 / 8192 bytes
    return fileBytes * codedFramesPerByte;
}

SNDFILE* openSoundFileForReading(const std::string& path, SF_INFO& info, SoundFileRefusal& refusal) {
    info = SF_INFO{};
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        refusal = SoundFileRefusal::Missing;
        return nullptr;
    }
    const int fd = S_ISREG(status.st_mode) ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        if (fd >= 0) ::close(fd);
        refusal = SoundFileRefusal::NotRegular;
        return nullptr;
    }
    // The library owns the descriptor from here and closes it with the handle.
    SNDFILE* handle = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!handle) {
        refusal = SoundFileRefusal::NotAudio;
        return nullptr;
    }
    if (info.channels <= 0 || info.frames <= 0) {
        sf_close(handle);
        info = SF_INFO{};
        refusal = SoundFileRefusal::Empty;
        return nullptr;
    }
    // The header is outside input: what it claims must fit in the bytes really there.
    if (info.frames > maxFramesForFileSize(info.format, info.channels, static_cast<std::int64_t>(opened.st_size))) {
        sf_close(handle);
        info = SF_INFO{};
        refusal = SoundFileRefusal::Overstated;
        return nullptr;
    }
    refusal = SoundFileRefusal::None;
    return handle;
}

SoundFileWriter::~SoundFileWriter() { discard(); }

bool SoundFileWriter::open(const std::string& targetPath, SF_INFO& info) {
    discard();
    const size_t slash = targetPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : targetPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
    if (name.empty()) return false;
    std::string pattern = (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // A new file gets the usual permissions, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    temporaryPath_ = buffer.data();
    // The descriptor stays ours: on a refusal the library closes a descriptor it was
    // given to close, and a second close here could shut a file another thread has
    // just opened under the same number.
    handle_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!handle_) {
        ::close(fd);
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return false;
    }
    // Integer formats clip what lies beyond full scale instead of wrapping it round.
    sf_command(handle_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    fd_ = fd;
    targetPath_ = targetPath;
    return true;
}

bool SoundFileWriter::commit() {
    if (!handle_) return false;
    sf_write_sync(handle_);
    const bool written = sf_close(handle_) == 0;
    handle_ = nullptr;
    const bool closed = ::close(fd_) == 0 && written;
    fd_ = -1;
    const bool renamed = closed && std::rename(temporaryPath_.c_str(), targetPath_.c_str()) == 0;
    if (!renamed) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    return renamed;
}

void SoundFileWriter::discard() {
    if (!handle_) return;
    sf_close(handle_);
    handle_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}

}  // namespace sarnox
