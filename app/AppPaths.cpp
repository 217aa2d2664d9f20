// Where the program finds its base directory and the user's XDG folders.
#include "app/AppPaths.h"

#include <cstdlib>

#include "platform/AppConfig.h"

namespace sarnox {

namespace {

// Only an absolute value of the variable counts; an unset, empty or relative one falls back to
// HOME plus underHome. For example, with XDG_DATA_HOME unset and HOME=/home/u the result is
// "/home/u/.local/share". With neither usable, the result is an empty string.
std::string xdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/" + underHome;
    return std::string();
}

}  // namespace

std::string xdgDataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string xdgStateHome() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string fallbackBaseDirectory() {
    std::string data = xdgDataHome();
    // An empty data folder (no HOME and no absolute XDG_DATA_HOME) falls back to a fixed folder
    // under /tmp instead of a relative "/gizmol".
    return data.empty() ? std::string("/tmp/gizmol") : data + "/gizmol";
}

std::string baseDirectory() {
    std::string base = AppConfig::instance().readString("/base_dir", "");
    return base.empty() ? fallbackBaseDirectory() : base;
}

std::string basePath(const std::string& relative) {
    std::string base = baseDirectory();
    // One trailing slash is dropped, so a base of "/x/" and a relative path of "a" give "/x/a",
    // not "/x//a". An empty base gives "/a".
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + relative;
}

}  // namespace sarnox
