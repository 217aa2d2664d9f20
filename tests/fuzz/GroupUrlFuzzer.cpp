// Addresses of remote catalog entries: a group is only ever fetched over http or https, from the catalog folder
// when the address is relative, and stored under a plain name inside the groups folder.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "factory/GroupDownload.h"

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string entryUrl(reinterpret_cast<const char*>(data), size);
    const std::string folder = "http://example.org/catalog/0.5701/";
    std::string url;
    try {
        url = sarnox::resolveGroupUrl(entryUrl, folder);
    } catch (const sarnox::GroupDownloadError&) {
        return 0;
    }
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) std::abort();
    if (url != entryUrl && url != folder + entryUrl) std::abort();
    const std::string name = sarnox::groupDownloadFileName(url);
    if (name.empty()) return 0;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') std::abort();
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    return 0;
}
