// The groups library's file list ("groupsfilelist.cache"): size and modification time of every group file read.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace sarnox {

/// What the library remembers of a group file: its size in bytes and its
/// modification time in seconds since 1970, both as decimal texts. A file
/// whose texts differ from its stamp has changed; contents are never compared.
struct FileStamp {
    std::string size;
    std::string modified;

    bool operator==(const FileStamp& other) const { return size == other.size && modified == other.modified; }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

/// Stamps by group-file path, in byte order of the paths.
using FileStamps = std::map<std::string, FileStamp>;

/// The stamp of the file at the path as the file system reports it now
/// (following a symbolic link); empty when its status cannot be read.
std::optional<FileStamp> readFileStamp(const std::string& path);

/// One line of the file list: the path, ",", the size, ",", the modification
/// time and a line end. Empty for a path the list cannot hold (one with a line
/// end in it): such a file has no line and is read anew at every start.
std::string fileListLine(const std::string& path, const FileStamp& stamp);

/// Reads one line (without its line end): the last two "," split it into the
/// path, the size and the modification time, so a path may hold commas. False,
/// with nothing filled, for a malformed line: fewer than two commas, an empty
/// path, or a size or time that is not a decimal number.
bool parseFileListLine(const std::string& line, std::string& path, FileStamp& stamp);

/// The whole file list: one line per stamp, in path order.
std::string fileListText(const FileStamps& stamps);

/// Reads a whole file list (LF or CR LF line ends). Malformed lines are
/// skipped; a later line for a path replaces an earlier one.
FileStamps parseFileList(const std::string& text);

}  // namespace sarnox
