// Saving a file so that it is either wholly replaced or left as it was: temporary file, sync, rename.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace sarnox {

/// A file could not be written. The message is for the user and names the
/// file and the reason ("Unable to write "/x/y.gizmol": No such file or directory").
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const std::string& message, std::string path) : std::runtime_error(message), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// Writes a file through a temporary file in the target's folder: the data go
/// to the temporary file, which is flushed to disk and then renamed over the
/// target, so that a reader (or a crash) never sees a half-written file and a
/// failed save leaves the old file untouched. A target that is a symbolic link
/// is written through the link. A new file gets the usual permissions (0666
/// less the umask); a replaced one keeps its permissions.
///
/// Without `commit`, the destructor removes the temporary file and the target
/// stays as it was. One object writes one file, on one thread.
class AtomicFileWriter {
public:
    /// Creates the temporary file next to the target. Throws FileWriteError
    /// when that is not possible (missing folder, no permission).
    explicit AtomicFileWriter(const std::string& targetPath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Appends bytes to the temporary file. Throws FileWriteError (disk full, I/O error).
    void write(std::string_view bytes);

    /// Flushes the data to disk and renames the temporary file over the target.
    /// Throws FileWriteError when any step fails; the temporary file is then
    /// removed and the target is as it was.
    void commit();

    /// The path the data go to in the end (the target, or where its symbolic link points).
    const std::string& targetPath() const { return targetPath_; }

    /// Writes the whole file in one go. Throws FileWriteError.
    static void writeFile(const std::string& targetPath, std::string_view bytes);

private:
    [[noreturn]] void fail(const std::string& reasonOrEmpty, int errorNumber);
    void discard();

    std::string requestedPath_;  // as given, for messages
    std::string targetPath_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace sarnox
