// The XML parser's entity resolver: gives the parser the program's own DTD and nothing else.
#include "factory/DTDFinder.h"

#include <cstring>

#include <xercesc/framework/MemBufInputSource.hpp>

#include "factory/XmlParser.h"
#include "factory/XmlText.h"
#include "platform/AppConfig.h"

namespace sarnox {
namespace {

/// Our DTDs are a few kilobytes; anything far larger is not one of them.
constexpr size_t maxDtdBytes = 1 << 20;

}  // namespace

DTDFinder::DTDFinder(std::string dtdName) : dtdName_(std::move(dtdName)) {}

DTDFinder::DTDFinder(std::string dtdName, std::string folder)
    : dtdName_(std::move(dtdName)), folder_(std::move(folder)) {}

std::string DTDFinder::dtdPath() const {
    const std::string folder = folder_.empty() ? baseDirectoryLayoutsFolder() : folder_;
    if (!folder.empty() && folder.back() == '/') return folder + dtdName_;
    return folder + "/" + dtdName_;
}

std::string DTDFinder::baseDirectoryLayoutsFolder() {
    std::string base = AppConfig::instance().readString("/base_dir", "");
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base.empty() ? std::string("layouts") : base + "/layouts";
}

xercesc::InputSource* DTDFinder::resolveEntity(const XMLCh* const, const XMLCh* const systemId) {
    if (dtdName_.empty() || toStdString(systemId) != dtdName_) return nullptr;

    // Built anew on every call, so a change of the base directory counts at the next parse.
    const std::string path = dtdPath();
    std::string bytes;
    std::string error;
    if (!readFileBytes(path, bytes, error, maxDtdBytes)) {
        unreadablePath_ = path;
        return nullptr;
    }
    unreadablePath_.clear();
    auto* buffer = new XMLByte[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    const XmlChars id = toXmlChars(path);
    return new xercesc::MemBufInputSource(buffer, bytes.size(), id.c_str(), true);
}

}  // namespace sarnox
