// Start and end of the XML parser's platform, which every parse needs.
#include "factory/XmlPlatform.h"

#include <cassert>
#include <stdexcept>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "factory/XmlText.h"

namespace sarnox {
namespace {

int initializeCount = 0;

}  // namespace

void XmlPlatform::initialize() {
    try {
        xercesc::XMLPlatformUtils::Initialize();
    } catch (const xercesc::XMLException& exception) {
        throw std::runtime_error("Unable to initialise the XML parser: " + toStdString(exception.getMessage()));
    }
    ++initializeCount;
}

void XmlPlatform::terminate() {
    // A terminate without its initialize would end the parser under another user.
    assert(initializeCount > 0 && "XmlPlatform::terminate without initialize");
    if (initializeCount == 0) return;
    --initializeCount;
    xercesc::XMLPlatformUtils::Terminate();
}

bool XmlPlatform::isInitialized() { return initializeCount > 0; }

}  // namespace sarnox
