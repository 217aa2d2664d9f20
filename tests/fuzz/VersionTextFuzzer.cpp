// Published version texts (up to 128 bytes from the maker's server) judged against the running version.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/VersionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const sarnox::VersionVerdict verdict = sarnox::judgeVersionText(text);
    if (sarnox::versionVerdictText(verdict)[0] == '\0') std::abort();
    // Without a "." both numbers come from the whole text, as they do from "<text>.<text>".
    if (text.find('.') == std::string::npos && sarnox::judgeVersionText(text + "." + text) != verdict) std::abort();
    return 0;
}
