// Reading XML texts into DOM documents: the parser set-ups of the layout, catalog and selection readers.
#include "factory/XmlParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/dom/DOMException.hpp>

#include "factory/DOMTreeErrorReporter.h"
#include "factory/DTDFinder.h"
#include "factory/XmlPlatform.h"
#include "factory/XmlText.h"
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

const xercesc::DOMElement* XmlDocument::root() const {
    return document_ ? document_->getDocumentElement() : nullptr;
}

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
    result.parser_ = std::make_unique<xercesc::XercesDOMParser>();
    xercesc::XercesDOMParser& parser = *result.parser_;
    DOMTreeErrorReporter reporter;
    DTDFinder finder(options.dtdName, options.dtdFolder);
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(entityExpansionLimit);

    const bool validate = options.validation == XmlValidation::Always;
    parser.setValidationScheme(validate ? xercesc::XercesDOMParser::Val_Always : xercesc::XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    parser.setDoXInclude(false);
    parser.setCreateEntityReferenceNodes(false);
    // The indentation between elements that hold only elements is not kept: in a large
    // layout it is about a twentieth of the document held while the modules are built.
    parser.setIncludeIgnorableWhitespace(false);
    parser.setErrorHandler(&reporter);
    parser.setSecurityManager(&security);
    // The parser resolves nothing on its own: only the finder's DTD is ever read.
    parser.setDisableDefaultEntityResolution(true);
    const bool loadsDtd = !options.dtdName.empty();
    parser.setLoadExternalDTD(loadsDtd);
    if (loadsDtd) parser.setEntityResolver(&finder);

    const XmlChars id = toXmlChars(systemId);
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), id.c_str(), false);

    const auto detach = [&parser]() {
        parser.setErrorHandler(nullptr);
        parser.setEntityResolver(nullptr);
        parser.setSecurityManager(nullptr);
    };
    try {
        parser.parse(source);
    } catch (const xercesc::SAXParseException& exception) {
        detach();
        if (!finder.unreadablePath().empty()) {
            throw XmlParseError(XmlFailure::Load, tr("Unable to read the DTD file") + " \"" + finder.unreadablePath() + "\"",
                                systemId);
        }
        throw XmlParseError(XmlFailure::Parse, toStdString(exception.getMessage()), systemId,
                            static_cast<unsigned long>(exception.getLineNumber()),
                            static_cast<unsigned long>(exception.getColumnNumber()));
    } catch (const xercesc::OutOfMemoryException&) {
        detach();
        throw XmlParseError(XmlFailure::Load, tr("Out of memory while reading XML"), systemId);
    } catch (const xercesc::XMLException& exception) {
        detach();
        throw XmlParseError(XmlFailure::Load, toStdString(exception.getMessage()), systemId);
    } catch (const xercesc::DOMException& exception) {
        detach();
        throw XmlParseError(XmlFailure::Load, toStdString(exception.getMessage()), systemId);
    }
    detach();

    result.document_ = parser.getDocument();
    if (!result.document_ || !result.document_->getDocumentElement()) {
        throw XmlParseError(XmlFailure::Parse, tr("The text holds no XML element"), systemId);
    }
    return result;
}

XmlDocument parseXmlFile(const std::string& path, const XmlParseOptions& options) {
    std::string bytes;
    std::string error;
    if (!readFileBytes(path, bytes, error, options.maxBytes)) throw XmlParseError(XmlFailure::Load, error, path);
    return parseXmlText(bytes, path, options);
}

bool readFileBytes(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
