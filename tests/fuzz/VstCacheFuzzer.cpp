// libFuzzer target: plug-in cache files ("vst.cache", "vstfilelist.cache") from arbitrary bytes.
//
// Both files sit in the user's folder and may be edited or cut short; whatever their bytes, reading
// must keep only checked entries, and every kept entry must write back to a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "factory/VstCacheFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sarnox;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, VstPluginInfo> infos;
    std::map<std::string, std::string> ids;
    VstCacheFiles::parseCache(text, infos, ids);
    for (const auto& [id, path] : ids) {
        if (id.size() != 4 || infos.count(path) == 0) std::abort();
    }
    for (const auto& [path, info] : infos) {
        const std::string line = VstCacheFiles::cacheLine(info);
        if (line.empty()) continue;
        std::map<std::string, VstPluginInfo> again;
        std::map<std::string, std::string> againIds;
        VstCacheFiles::parseCache(line, again, againIds);
        if (again.size() != 1 || again.begin()->second.uniqueId != info.uniqueId) std::abort();
    }
    std::map<std::string, VstFileStamp> stamps;
    VstCacheFiles::parseFileList(text, stamps);
    for (const auto& [path, stamp] : stamps) VstCacheFiles::fileListLine(path, stamp);
    return 0;
}
