// Reading a whole file of outside input that must be a regular file: never a pipe, a device or a folder.
#pragma once

#include <cstddef>
#include <string>

namespace sarnox {

/// Why readRegularFile gave no bytes.
enum class FileReadRefusal {
    None,        ///< read
    Missing,     ///< nothing can be opened at the path
    NotRegular,  ///< a folder, named pipe, device (/dev/zero) or socket, also reached through a link
    TooLarge,    ///< more bytes than the caller accepts
    Unreadable,  ///< a read failed
};

/// What readRegularFile does with a file of more than maxBytes.
enum class LongerFile { Refuse, ReadFirstBytes };

/// Reads the file at path whole into bytes (untouched on failure). The file
/// is opened without blocking and checked to be a regular file on the open
/// descriptor, so a named pipe never stalls the caller and a device never
/// feeds it without end; at most its size is read, and a file of more than
/// maxBytes is refused or gives its first maxBytes bytes. Any thread; takes no lock.
FileReadRefusal readRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes,
                                LongerFile longer = LongerFile::Refuse);

}  // namespace sarnox
