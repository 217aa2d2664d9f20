// The program's log file "gizmol.log", which standard output and standard error are pointed at while it runs.
#pragma once

#include <string>

namespace sarnox {

/// Opens "gizmol.log" and points descriptors 1 and 2 at it; restores them
/// when closed. The file is truncated at every start and opened without
/// following a symbolic link (a link planted under that name is refused, not
/// written through). When the working directory cannot take the file, the log
/// goes to "gizmol.log" in the XDG state folder ("gizmol" under it); when
/// neither works, output stays where it was and the program goes on.
/// GUI thread.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// Opens the log in `folder` (or in the state folder, see above) and
    /// redirects. False when no log could be opened.
    bool open(const std::string& folder);

    /// Flushes and closes the log and gives descriptors 1 and 2 back.
    void close();

    /// The path of the open log (empty when none).
    const std::string& path() const { return path_; }

    /// True between a successful open and close.
    bool isOpen() const { return fd_ >= 0; }

private:
    int openIn(const std::string& folder);

    std::string path_;
    int fd_ = -1;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

}  // namespace sarnox
