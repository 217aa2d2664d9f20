// "/History" entry names from the configuration, and type ids escaped into them: decoding never accepts a name
// escaping would not write, and every type id comes back from its entry name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "factory/UsageHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string typeId;
    if (sarnox::UsageHistory::unescape(bytes, typeId) && sarnox::UsageHistory::escape(typeId) != bytes) std::abort();
    std::string back;
    const std::string entry = sarnox::UsageHistory::escape(bytes);
    if (!bytes.empty() && (!sarnox::UsageHistory::unescape(entry, back) || back != bytes)) std::abort();
    return 0;
}
