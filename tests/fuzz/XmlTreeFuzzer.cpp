// libFuzzer target: the XML parser's element trees against a Xerces DOM of the same bytes.
//
// The first byte chooses the set-up: even parses the rest as a layout file
// (validated against the program's DTD), odd as a clipboard selection (not
// validated). The same bytes go through a DOM parser set up as the program's
// reader was before it built its own trees; both must accept or refuse alike
// (refusals at the same line and column), and what they accept must hold the
// same names, attributes, texts and children. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include "factory/DOMTreeErrorReporter.h"
#include "factory/DTDFinder.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlPlatform.h"
#include "factory/XmlText.h"
#include "factory/XmlTree.h"

namespace {

using namespace sarnox;

void differ(const char* what, const std::string& detail = std::string()) {
    std::fprintf(stderr, "tree and DOM differ: %s %s\n", what, detail.c_str());
    std::abort();
}

/// Walks both trees side by side without recursion (inputs may nest deeply).
void compare(const xercesc::DOMElement& domRoot, const XmlElement& ourRoot) {
    std::vector<std::pair<const xercesc::DOMElement*, const XmlElement*>> pending{{&domRoot, &ourRoot}};
    while (!pending.empty()) {
        const auto [dom, ours] = pending.back();
        pending.pop_back();
        const std::string name = toStdString(dom->getTagName());
        if (ours->name() != name) differ("name", name);
        const xercesc::DOMNamedNodeMap* attributes = dom->getAttributes();
        if (ours->attributeCount() != attributes->getLength()) differ("attribute count", name);
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const auto* attribute = static_cast<const xercesc::DOMAttr*>(attributes->item(i));
            if (attributeValue(*ours, toStdString(attribute->getName())) != toStdString(attribute->getValue())) {
                differ("attribute", name);
            }
        }
        const xercesc::DOMElement* domChild = dom->getFirstElementChild();
        const XmlElement* ourChild = ours->firstChild();
        // Texts only where the DOM can give them without deep recursion.
        if (!domChild || !domChild->getFirstElementChild()) {
            if (elementText(*ours) != toStdString(dom->getTextContent())) differ("text", name);
        }
        for (; domChild && ourChild; domChild = domChild->getNextElementSibling(), ourChild = ourChild->nextSibling()) {
            pending.emplace_back(domChild, ourChild);
        }
        if (domChild || ourChild) differ("children", name);
    }
}

std::string dtdFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dtdFolder = std::string(GIZMOL_DATA_DIR) + "/layouts";
    XmlPlatform::initialize();
    // The error reporter's lines (written to std::cerr) would drown the fuzzer's own output.
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const XmlParseOptions options =
        (data[0] & 1) != 0 ? XmlParseOptions::selection() : XmlParseOptions::layoutFile(dtdFolder);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::optional<XmlDocument> document;
    std::optional<XmlParseError> refusal;
    try {
        document.emplace(parseXmlText(bytes, "fake", options));
    } catch (const XmlParseError& error) {
        refusal.emplace(error);
    }

    DOMTreeErrorReporter reporter;
    DTDFinder finder(options.dtdName, options.dtdFolder);
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(10000);
    xercesc::XercesDOMParser parser;
    parser.setValidationScheme(options.validation == XmlValidation::Always ? xercesc::XercesDOMParser::Val_Always
                                                                           : xercesc::XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    parser.setDoXInclude(false);
    parser.setCreateEntityReferenceNodes(false);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setErrorHandler(&reporter);
    parser.setSecurityManager(&security);
    parser.setDisableDefaultEntityResolution(true);
    parser.setLoadExternalDTD(!options.dtdName.empty());
    if (!options.dtdName.empty()) parser.setEntityResolver(&finder);
    const XmlChars id = toXmlChars("fake");
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), id.c_str(), false);
    bool domRefused = false;
    try {
        parser.parse(source);
    } catch (const xercesc::SAXParseException& exception) {
        domRefused = true;
        if (refusal && (refusal->line() != exception.getLineNumber() || refusal->column() != exception.getColumnNumber())) {
            differ("error position", refusal->what());
        }
    } catch (const xercesc::OutOfMemoryException&) {
        domRefused = true;
    } catch (const xercesc::XMLException&) {
        domRefused = true;
    } catch (const xercesc::DOMException&) {
        domRefused = true;
    }
    const xercesc::DOMDocument* dom = parser.getDocument();
    if (!domRefused && (!dom || !dom->getDocumentElement())) domRefused = true;
    if (domRefused != refusal.has_value()) differ("acceptance", refusal ? refusal->what() : "tree accepted");
    if (document) compare(*dom->getDocumentElement(), *document->root());
    parser.setErrorHandler(nullptr);
    parser.setEntityResolver(nullptr);
    parser.setSecurityManager(nullptr);
    return 0;
}
