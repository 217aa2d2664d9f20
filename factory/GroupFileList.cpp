// Reading and writing the lines of the groups library's file list.
#include "factory/GroupFileList.h"

#include <sys/stat.h>

namespace sarnox {
namespace {

// Empty text counts as not decimal, so a line such as "a.ggrp,,7" is rejected; a sign, a space or
// a decimal point fails too.
bool isDecimal(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<FileStamp> readFileStamp(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Both fields go through long long so that one to_string overload fits whatever integer types
    // stat uses; the texts are later compared with the list's texts as strings, never as numbers.
    return FileStamp{std::to_string(static_cast<long long>(info.st_size)),
                     std::to_string(static_cast<long long>(info.st_mtime))};
}

std::string fileListLine(const std::string& path, const FileStamp& stamp) {
    // A line end inside the path would split the entry into lines that read as other paths; the
    // empty result adds nothing to fileListText.
    if (path.find_first_of("\r\n") != std::string::npos) return std::string();
    return path + "," + stamp.size + "," + stamp.modified + "\n";
}

bool parseFileListLine(const std::string& line, std::string& path, FileStamp& stamp) {
    // Scanning from the end lets the path keep its commas: "/g/a,b.ggrp,120,7" gives the path
    // "/g/a,b.ggrp", size "120" and time "7". A comma at 0 is refused first, so lastComma - 1
    // cannot wrap.
    const size_t lastComma = line.rfind(',');
    if (lastComma == std::string::npos || lastComma == 0) return false;
    const size_t middleComma = line.rfind(',', lastComma - 1);
    if (middleComma == std::string::npos || middleComma == 0) return false;
    std::string size = line.substr(middleComma + 1, lastComma - middleComma - 1);
    std::string modified = line.substr(lastComma + 1);
    if (!isDecimal(size) || !isDecimal(modified)) return false;
    path = line.substr(0, middleComma);
    stamp.size = std::move(size);
    stamp.modified = std::move(modified);
    return true;
}

std::string fileListText(const FileStamps& stamps) {
    std::string text;
    for (const auto& [path, stamp] : stamps) text += fileListLine(path, stamp);
    return text;
}

FileStamps parseFileList(const std::string& text) {
    FileStamps stamps;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Stripping a trailing CR accepts CR LF files; blank lines fail parseFileListLine and are
        // skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string path;
        FileStamp stamp;
        if (parseFileListLine(line, path, stamp)) stamps[path] = std::move(stamp);
        start = end + 1;
    }
    return stamps;
}

}  // namespace sarnox
