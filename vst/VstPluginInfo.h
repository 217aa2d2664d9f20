// One registered plug-in library: what the plug-in caches keep and the palette shows.
#pragma once

#include <string>

namespace sarnox {

/// One registered plug-in; the fields in this order are also the fields of a
/// "vst.cache" line.
struct VstPluginInfo {
    std::string path;        ///< full path of the library file
    std::string dllName;     ///< file name without its folder and its extension
    std::string effectName;  ///< effect name, else product string, else empty
    std::string vendor;      ///< vendor string, or "Unknown vendor"
    std::string subFolder;   ///< folder relative to the plug-in folder ("/" between parts), empty at the top
    std::string uniqueId;    ///< the four-character id, the module type id
    bool isSynth = false;
};

}  // namespace sarnox
