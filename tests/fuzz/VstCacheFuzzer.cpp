// libFuzzer target: plug-in cache files ("vst.cache", "vstfilelist.cache") and the query program's
// answer from arbitrary bytes.
//
// Both files sit in the user's folder and may be edited or cut short; whatever their bytes, reading
// must keep only checked entries, and every kept entry must write back to a line that reads the same.
// The query program's output passes through a library that may print anything: an answer read from
// it must be well-formed and read the same once written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "factory/VstCacheFiles.h"
#include "vst/PluginQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sarnox;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, VstPluginInfo> infos;
    std::map<std::string, std::string> ids;
    VstCacheFiles::parseCache(text, infos, ids);
    for (const auto& [id, path] : ids) {
        if (id.size() != 4 || infos.count(path) == 0) std::abort();
    }
    // Every library is registered under its id, and no two share one.
    if (ids.size() != infos.size()) std::abort();
    for (const auto& [path, info] : infos) {
        auto id = ids.find(info.uniqueId);
        if (id == ids.end() || id->second != path) std::abort();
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
    for (const auto& [path, stamp] : stamps) {
        const std::string line = VstCacheFiles::fileListLine(path, stamp);
        if (line.empty()) continue;
        std::map<std::string, VstFileStamp> again;
        VstCacheFiles::parseFileList(line, again);
        if (again.size() != 1 || again.begin()->second != stamp) std::abort();
    }

    PluginQueryResult result;
    if (parseQueryResult(text, &result)) {
        if (result.kind == PluginQueryResult::Kind::Plugin && result.uniqueId.size() != 4) std::abort();
        PluginQueryResult again;
        if (!parseQueryResult(formatQueryResult(result), &again) || again.kind != result.kind ||
            again.uniqueId != result.uniqueId || again.effectName != result.effectName ||
            again.productName != result.productName || again.vendor != result.vendor ||
            again.isSynth != result.isSynth || again.logRow != result.logRow || again.failure != result.failure)
            std::abort();
    }
    return 0;
}
