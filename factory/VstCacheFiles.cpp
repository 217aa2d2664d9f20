/*
 * Reads and writes the two plug-in cache texts. Each line is split at a separator into a fixed
 * number of fields, checked, and entered into maps keyed by library path. The writers return
 * nothing for any field that would break that splitting, so a written line always reads back as
 * the same fields. parseCache keeps the id map and the info map in step, so each id points at one
 * path, while parseFileList keeps the last stamp read for each path. stampOf and readText are the
 * only parts that touch the file system.
 */
#include "factory/VstCacheFiles.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace sarnox {

namespace {

/// Splits line at sep into exactly count fields: the first count - 1 end at
/// a separator, the last runs to the next separator or the end. False when
/// the line has fewer than count - 1 separators.
bool splitFields(const std::string& line, char sep, std::size_t count, std::vector<std::string>& fields) {
    // fields is cleared first so fields from the previous line never mix in. With count 7,
    // "a;b;c;d;e;ABCD;1;x" gives six fields ending at separators plus "1", and "x" is dropped.
    fields.clear();
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t next = line.find(sep, at);
        if (next == std::string::npos) return false;
        fields.push_back(line.substr(at, next - at));
        at = next + 1;
    }
    // Text after one more separator is ignored, so an extra trailing field does not make the line
    // fail.
    const std::size_t end = line.find(sep, at);
    fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    return true;
}

template <typename F>
void forEachLine(const std::string& text, F&& f) {
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a line break runs to the end of the text; at then passes the size
        // and the loop ends.
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // A trailing carriage return is stripped so CRLF files parse the same, and empty lines
        // never reach f.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) f(line);
        at = end + 1;
    }
}

bool isDecimal(const std::string& text) {
    // Texts over 20 characters are refused before the digit check. A leading '-' is allowed, but a
    // lone "-" is not.
    if (text.empty() || text.size() > 20) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

bool holdsAny(const std::string& text, const char* chars) { return text.find_first_of(chars) != std::string::npos; }

}  // namespace

void VstCacheFiles::parseCache(const std::string& text, std::map<std::string, VstPluginInfo>& infos,
                               std::map<std::string, std::string>& ids, std::vector<std::string>* skipped) {
    std::vector<std::string> f;
    forEachLine(text, [&](const std::string& line) {
        // Field 0 is the path and must not be empty, field 5 is the unique id and must be exactly
        // four characters, and field 6 is the synth flag.
        if (!splitFields(line, ';', 7, f) || f[0].empty() || f[5].size() != 4 || (f[6] != "0" && f[6] != "1")) {
            if (skipped) skipped->push_back(line);
            return;
        }
        VstPluginInfo info{f[0], f[1], f[2], f[3], f[4], f[5], f[6] == "1"};
        // One library per id: a second library under an id already read is skipped.
        auto holder = ids.find(info.uniqueId);
        // The same path under the same id passes here; only a different path claiming a held id is
        // skipped.
        if (holder != ids.end() && holder->second != info.path) {
            if (skipped) skipped->push_back(line);
            return;
        }
        // A later line for the same path replaces the earlier one, id included.
        auto old = infos.find(info.path);
        // Before the new id is recorded, the old id is erased only if it still points at this
        // path, so a path whose id changed leaves no stale entry in ids.
        if (old != infos.end()) {
            auto id = ids.find(old->second.uniqueId);
            if (id != ids.end() && id->second == info.path) ids.erase(id);
        }
        ids[info.uniqueId] = info.path;
        infos[info.path] = std::move(info);
    });
}

void VstCacheFiles::parseFileList(const std::string& text, std::map<std::string, VstFileStamp>& stamps,
                                  std::vector<std::string>* skipped) {
    std::vector<std::string> f;
    forEachLine(text, [&](const std::string& line) {
        if (!splitFields(line, ',', 3, f) || f[0].empty() || !isDecimal(f[1]) || !isDecimal(f[2])) {
            if (skipped) skipped->push_back(line);
            return;
        }
        // A later line for the same path overwrites the earlier stamp; both numbers are kept as
        // their texts.
        stamps[f[0]] = VstFileStamp(f[1], f[2]);
    });
}

std::string VstCacheFiles::cacheLine(const VstPluginInfo& info) {
    for (const std::string* field :
         {&info.path, &info.dllName, &info.effectName, &info.vendor, &info.subFolder, &info.uniqueId}) {
        // A separator or line break in any field would split the line differently on reading, so
        // an empty string is returned instead.
        if (holdsAny(*field, ";\n\r")) return std::string();
    }
    return info.path + ";" + info.dllName + ";" + info.effectName + ";" + info.vendor + ";" + info.subFolder + ";" +
           info.uniqueId + ";" + (info.isSynth ? "1" : "0") + "\n";
}

std::string VstCacheFiles::fileListLine(const std::string& path, const VstFileStamp& stamp) {
    if (holdsAny(path, ",\n\r")) return std::string();
    return path + "," + stamp.first + "," + stamp.second + "\n";
}

bool VstCacheFiles::stampOf(const std::string& path, VstFileStamp* stamp) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    // Casting to 64 bits gives to_string the same decimal form whatever the widths of the stat
    // fields.
    stamp->first = std::to_string(static_cast<std::int64_t>(st.st_size));
    stamp->second = std::to_string(static_cast<std::int64_t>(st.st_mtime));
    return true;
}

std::string VstCacheFiles::readText(const std::string& path) {
    // Binary mode keeps carriage returns as read; forEachLine strips them.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace sarnox
