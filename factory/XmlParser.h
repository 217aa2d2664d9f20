// Reading XML texts into element trees: the parser set-ups of the layout, catalog and selection readers.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "factory/XmlElement.h"

namespace sarnox {

class XmlTree;

/// Whether a text is validated against its DTD.
enum class XmlValidation { Always, Never };

/// How a text is parsed. Whatever the options, the parser reads nothing but the
/// text itself and the one DTD named here (no network, no other file: external
/// entities and other DTDs end the parse with an error), and the number of
/// entity expansions in a document is bounded.
struct XmlParseOptions {
    XmlValidation validation = XmlValidation::Never;
    /// The system id of the one DTD the finder resolves ("Gizmol.dtd"); empty:
    /// no external DTD is loaded at all.
    std::string dtdName;
    /// The folder holding that DTD; empty: the "layouts" folder of the base
    /// directory ("/base_dir"), read at every parse.
    std::string dtdFolder;
    /// Longest text parsed; a longer one is refused before parsing.
    size_t maxBytes = static_cast<size_t>(1) << 31;
    /// Longest stretch of the text without a "<" (an attribute value or
    /// character data): the parser needs several times its size in memory.
    size_t maxValueBytes = static_cast<size_t>(1) << 31;

    /// Most bytes of a layout or group file, or a pasted selection.
    static constexpr size_t kLayoutMaxBytes = static_cast<size_t>(64) << 20;
    /// Longest value in a layout or group file, or a pasted selection.
    static constexpr size_t kLayoutMaxValueBytes = static_cast<size_t>(16) << 20;

    /// Layout and group files: validated against "Gizmol.dtd" from the folder.
    static XmlParseOptions layoutFile(const std::string& dtdFolder = std::string());
    /// Catalogs of groups: validated against "Catalog.dtd" from the folder.
    static XmlParseOptions catalog(const std::string& dtdFolder = std::string());
    /// Clipboard selections: not validated, no DTD loaded. Layouts and
    /// selections are held to kLayoutMaxBytes and kLayoutMaxValueBytes.
    static XmlParseOptions selection();
};

/// Why a parse failed.
enum class XmlFailure {
    Parse,  ///< the text is malformed or invalid (reported through DOMTreeErrorReporter, with a position)
    Load,   ///< the text or its DTD could not be read, or the parser failed on its own
};

/// A failed parse. The message is the parser's (or the reading failure's) text
/// for the user; line and column are 1-based, 0 when unknown.
class XmlParseError : public std::runtime_error {
public:
    XmlParseError(XmlFailure failure, const std::string& message, std::string systemId, unsigned long line = 0,
                  unsigned long column = 0);

    XmlFailure failure() const { return failure_; }
    const std::string& systemId() const { return systemId_; }
    unsigned long line() const { return line_; }
    unsigned long column() const { return column_; }

private:
    XmlFailure failure_;
    std::string systemId_;
    unsigned long line_;
    unsigned long column_;
};

/// A parsed document: its elements, held compactly (see XmlTree). Elements
/// taken from it live as long as it does, moves included. Move-only.
class XmlDocument {
public:
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    /// The document element (never null for a parsed document).
    const XmlElement* root() const;
    /// All of the document's elements.
    const XmlTree& tree() const { return *tree_; }

private:
    friend XmlDocument parseXmlText(const std::string&, const std::string&, const XmlParseOptions&);
    XmlDocument();

    std::unique_ptr<XmlTree> tree_;
};

/// Parses a text held in memory. The system id names the text in messages
/// ("fake" for clipboard selections and downloaded catalogs). A text without
/// an encoding declaration is UTF-8. Throws XmlParseError. GUI thread.
XmlDocument parseXmlText(const std::string& bytes, const std::string& systemId, const XmlParseOptions& options);

/// Reads the file at the path (a UTF-8 file name) and parses it with the path
/// as its system id. Throws XmlParseError (Load when the file cannot be read). GUI thread.
XmlDocument parseXmlFile(const std::string& path, const XmlParseOptions& options);

/// Reads a whole file into bytes; false with a reason for the user when it
/// cannot be read or is larger than maxBytes.
bool readFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   size_t maxBytes = static_cast<size_t>(1) << 31);

}  // namespace sarnox
