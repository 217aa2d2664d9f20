// The two plug-in cache files, "vst.cache" and "vstfilelist.cache": their lines read, checked and written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vst/VstPluginInfo.h"

namespace sarnox {

/// Size and modification time of a library, as decimal texts.
using VstFileStamp = std::pair<std::string, std::string>;

/// Reading and writing the plug-in caches. The files are outside input: a
/// line with too few fields, an id that is not four characters or an
/// isSynth field other than "0" or "1" is skipped (and named in *skipped);
/// nothing in them is trusted beyond that. Any thread; takes no lock.
class VstCacheFiles {
public:
    /// "vst.cache" text into infos (path -> info, a later line with the same
    /// path wins) and ids (unique id -> path). A line whose id another path
    /// already holds is skipped: no two plug-ins share an id.
    static void parseCache(const std::string& text, std::map<std::string, VstPluginInfo>& infos,
                           std::map<std::string, std::string>& ids, std::vector<std::string>* skipped = nullptr);

    /// "vstfilelist.cache" text into stamps (path -> size, time texts).
    static void parseFileList(const std::string& text, std::map<std::string, VstFileStamp>& stamps,
                              std::vector<std::string>* skipped = nullptr);

    /// One "vst.cache" line with its line break; empty when a field holds ";"
    /// or a line break (such an entry cannot be stored and is not registered).
    static std::string cacheLine(const VstPluginInfo& info);

    /// One "vstfilelist.cache" line with its line break; empty when the path
    /// holds "," or a line break.
    static std::string fileListLine(const std::string& path, const VstFileStamp& stamp);

    /// The size and modification time (seconds since 1970) of a file as
    /// 64-bit decimal texts; false when its status cannot be read.
    static bool stampOf(const std::string& path, VstFileStamp* stamp);

    /// The whole file's text; empty when it cannot be read.
    static std::string readText(const std::string& path);
};

}  // namespace sarnox
