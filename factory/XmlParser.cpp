// Reading XML texts into element trees: the parser set-ups of the layout, catalog and selection readers.
//
// Implementation notes: the SAX2 reader hands each element, attribute and piece of text to TreeBuilder, which
// puts them in the document's XmlTree as they come; nothing else of the text is kept. What the reader calls
// ignorable whitespace (between elements whose content the validating parse knows holds only elements) is left
// out, every other character kept. The reader's set-up: no namespaces or schemas, no entity
// resolution of its own, the DTD only through the finder, entity expansions bounded, and the first error ends
// the parse through the error reporter.
#include "factory/XmlParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "factory/DOMTreeErrorReporter.h"
#include "factory/DTDFinder.h"
#include "factory/XmlPlatform.h"
#include "factory/XmlText.h"
#include "factory/XmlTree.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

/// Layouts use only the predefined references and character references, which
/// do not count here; this bounds entities declared in a document's own subset.
constexpr XMLSize_t entityExpansionLimit = 10000;

/// The longest stretch of the text without a "<": attribute values and
/// character data cannot hold one unescaped.
size_t longestValue(const std::string& bytes) {
    size_t longest = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const void* next = std::memchr(at, '<', static_cast<size_t>(end - at));
        const char* stop = next ? static_cast<const char*>(next) : end;
        longest = std::max(longest, static_cast<size_t>(stop - at));
        at = stop + 1;
    }
    return longest;
}

/// Builds the document's tree from the reader's calls.
class TreeBuilder : public xercesc::DefaultHandler {
public:
    explicit TreeBuilder(XmlTree& tree) : tree_(tree) {}

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const xercesc::Attributes& attributes) override {
        tree_.openElement(qname);
        const XMLSize_t count = attributes.getLength();
        for (XMLSize_t i = 0; i < count; ++i) {
            const XMLCh* value = attributes.getValue(i);
            tree_.addAttribute(attributes.getQName(i), value, xercesc::XMLString::stringLen(value));
        }
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override { tree_.closeElement(); }
    void characters(const XMLCh* const chars, const XMLSize_t length) override { tree_.appendText(chars, length); }
    // Whitespace between elements of element-only content is not kept (ignorableWhitespace does nothing).

private:
    XmlTree& tree_;
};

/// Refuses an XML declaration naming a version other than 1.0 or 1.1, with the
/// message of the exception the parser's DOM gives for it (a Load failure).
class VersionCheck : public xercesc::XMLDocumentHandler {
public:
    void XMLDecl(const XMLCh* const version, const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        using xercesc::XMLString;
        if (version && *version && !XMLString::equals(version, xercesc::XMLUni::fgVersion1_0) &&
            !XMLString::equals(version, xercesc::XMLUni::fgVersion1_1)) {
            throw xercesc::DOMException(xercesc::DOMException::NOT_SUPPORTED_ERR, 0);
        }
    }
    void docCharacters(const XMLCh* const, const XMLSize_t, const bool) override {}
    void docComment(const XMLCh* const) override {}
    void docPI(const XMLCh* const, const XMLCh* const) override {}
    void endDocument() override {}
    void endElement(const xercesc::XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override {}
    void endEntityReference(const xercesc::XMLEntityDecl&) override {}
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t, const bool) override {}
    void resetDocument() override {}
    void startDocument() override {}
    void startElement(const xercesc::XMLElementDecl&, const unsigned int, const XMLCh* const,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>&, const XMLSize_t, const bool,
                      const bool) override {}
    void startEntityReference(const xercesc::XMLEntityDecl&) override {}
};

}  // namespace

XmlParseOptions XmlParseOptions::layoutFile(const std::string& dtdFolder) {
    return XmlParseOptions{XmlValidation::Always, "Gizmol.dtd", dtdFolder, kLayoutMaxBytes, kLayoutMaxValueBytes};
}

XmlParseOptions XmlParseOptions::catalog(const std::string& dtdFolder) {
    return XmlParseOptions{XmlValidation::Always, "Catalog.dtd", dtdFolder};
}

XmlParseOptions XmlParseOptions::selection() {
    return XmlParseOptions{XmlValidation::Never, "", "", kLayoutMaxBytes, kLayoutMaxValueBytes};
}

XmlParseError::XmlParseError(XmlFailure failure, const std::string& message, std::string systemId,
                             unsigned long line, unsigned long column)
    : std::runtime_error(message), failure_(failure), systemId_(std::move(systemId)), line_(line), column_(column) {}

XmlDocument::XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

const XmlElement* XmlDocument::root() const { return tree_ ? tree_->root() : nullptr; }

XmlDocument parseXmlText(const std::string& bytes, const std::string& systemId, const XmlParseOptions& options) {
    // Parsing before XmlPlatform::initialize() would crash inside the parser.
    if (!XmlPlatform::isInitialized()) throw std::logic_error("XML parser used before XmlPlatform::initialize");
    if (bytes.size() > options.maxBytes) {
        throw XmlParseError(XmlFailure::Load,
                            tr("The text is too large: more than ") + formatUnsigned(options.maxBytes >> 20) + " MiB",
                            systemId);
    }
    if (longestValue(bytes) > options.maxValueBytes) {
        throw XmlParseError(XmlFailure::Load,
                            tr("The text holds a value of more than ") + formatUnsigned(options.maxValueBytes >> 20) +
                                " MiB",
                            systemId);
    }

    XmlDocument result;
    result.tree_ = std::make_unique<XmlTree>();
    TreeBuilder builder(*result.tree_);
    VersionCheck versionCheck;
    DOMTreeErrorReporter reporter;
    DTDFinder finder(options.dtdName, options.dtdFolder);
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(entityExpansionLimit);
    // Declared last, so gone before the handlers and the security manager it points at.
    const std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());

    using xercesc::XMLUni;
    const bool validate = options.validation == XmlValidation::Always;
    reader->setFeature(XMLUni::fgSAX2CoreValidation, validate);
    reader->setFeature(XMLUni::fgXercesDynamic, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    reader->setContentHandler(&builder);
    reader->installAdvDocHandler(&versionCheck);
    reader->setErrorHandler(&reporter);
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
    // The reader resolves nothing on its own: only the finder's DTD is ever read.
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    const bool loadsDtd = !options.dtdName.empty();
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, loadsDtd);
    if (loadsDtd) reader->setEntityResolver(&finder);

    const XmlChars id = toXmlChars(systemId);
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), id.c_str(), false);

    const auto outOfMemory = [&systemId]() {
        return XmlParseError(XmlFailure::Load, tr("Out of memory while reading XML"), systemId);
    };
    try {
        reader->parse(source);
    } catch (const xercesc::SAXParseException& exception) {
        if (!finder.unreadablePath().empty()) {
            throw XmlParseError(XmlFailure::Load, tr("Unable to read the DTD file") + " \"" + finder.unreadablePath() + "\"",
                                systemId);
        }
        throw XmlParseError(XmlFailure::Parse, toStdString(exception.getMessage()), systemId,
                            static_cast<unsigned long>(exception.getLineNumber()),
                            static_cast<unsigned long>(exception.getColumnNumber()));
    } catch (const xercesc::OutOfMemoryException&) {
        throw outOfMemory();
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    } catch (const std::length_error&) {
        throw outOfMemory();
    } catch (const xercesc::XMLException& exception) {
        throw XmlParseError(XmlFailure::Load, toStdString(exception.getMessage()), systemId);
    } catch (const xercesc::DOMException& exception) {
        throw XmlParseError(XmlFailure::Load, toStdString(exception.getMessage()), systemId);
    }

    if (!result.tree_->root()) throw XmlParseError(XmlFailure::Parse, tr("The text holds no XML element"), systemId);
    result.tree_->finish();
    return result;
}

XmlDocument parseXmlFile(const std::string& path, const XmlParseOptions& options) {
    std::string bytes;
    std::string error;
    if (!readFileBytes(path, bytes, error, options.maxBytes)) throw XmlParseError(XmlFailure::Load, error, path);
    return parseXmlText(bytes, path, options);
}

bool readFileBytes(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes) {
    // Without blocking: opening a named pipe must not wait for a writer (only regular files are read)
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = tr("Unable to open file") + " \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        error = tr("Not a readable file") + " \"" + path + "\"";
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = tr("The file is too large") + " \"" + path + "\"";
        ok = false;
    }
    std::string data;
    if (ok) {
        data.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                error = tr("Unable to read file") + " \"" + path + "\"";
                ok = false;
                break;
            }
            done += static_cast<size_t>(got);
        }
    }
    ::close(fd);
    if (ok) bytes.swap(data);
    return ok;
}

}  // namespace sarnox
