// Catalogs of groups ("groups.cache", the remote "catalog.xml"): writing, reading, fetching and comparing.
#include "factory/Catalog.h"

#include <cctype>

#include "factory/UrlFetcher.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlText.h"
#include "factory/XmlTextWriter.h"
#include "factory/XmlValues.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {
namespace {

/// Versions are 32-bit numbers compared as unsigned.
constexpr unsigned long maxVersionPart = 4294967295UL;

/// A local catalog is a cache the program wrote; anything far larger is not one.
constexpr size_t maxLocalCatalogBytes = static_cast<size_t>(64) << 20;

bool startsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

/// True for the first byte of a UTF-8 character (not a continuation byte).
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

/// The entry's name as messages give it: bounded, so that a box stays readable.
std::string quotedEntryName(const std::string& name) {
    return "\"" + boundedCatalogText(name, kCatalogMaxNameChars) + "\"";
}

// Each part of the version is limited to maxVersionPart. Text that parseVersion rejects throws a
// Parse failure naming the text, the attribute and the entry.
Version readVersion(const XmlElement& element, const char* attribute, const std::string& name,
                    const std::string& systemId) {
    const std::string text = attributeOr(element, attribute);
    const auto version = parseVersion(text, maxVersionPart);
    if (!version) {
        throw XmlParseError(XmlFailure::Parse,
                            tr("Invalid version") + " \"" + boundedCatalogText(text, kCatalogMaxNameChars) + "\" (" +
                                attribute + ") " + tr("of the catalog entry") + " " + quotedEntryName(name),
                            systemId);
    }
    return *version;
}

/// The catalog's bytes, from disk for a local url and through the transfer
/// library for a remote one. Throws std::runtime_error with the reason.
std::string fetchCatalogBytes(const std::string& url, const FetchOptions& options) {
    std::string path;
    if (startsWithNoCase(url, "file://")) {
        path = url.substr(7);
        if (startsWithNoCase(path, "localhost/")) path = path.substr(9);
    } else if (startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://")) {
        return fetchUrl(url, options);
    } else if (url.find("://") == std::string::npos && !url.empty()) {
        path = url;
    } else {
        throw FetchError(FetchFailure::UnsupportedAddress, tr("Unsupported address"));
    }
    std::string bytes;
    std::string error;
    // Reading is capped at maxLocalCatalogBytes (64 MiB), and the reader's error text becomes the
    // exception message.
    if (!readFileBytes(path, bytes, error, maxLocalCatalogBytes)) throw std::runtime_error(error);
    // An empty file is an error here, not an empty catalog.
    if (bytes.empty()) throw std::runtime_error(tr("The file is empty") + " \"" + path + "\"");
    return bytes;
}

}  // namespace

std::string catalogEscape(const std::string& text) { return xmlEscape(text, XmlEscapeMode::Attribute); }

std::string catalogText(const std::vector<CatalogEntry>& entries) {
    XmlTextWriter writer(XmlOutputEncoding::Latin1);
    writer.writeDeclaration();
    writer.writeDoctype("Catalog", "Catalog.dtd");
    writer.startTag("Catalog", 0).endStartTag();
    for (const CatalogEntry& entry : entries) {
        // The versions start at zero before the entry writes into them through its out-parameters.
        unsigned major = 0;
        unsigned minor = 0;
        unsigned applicationMajor = 0;
        unsigned applicationMinor = 0;
        entry.version(major, minor);
        entry.applicationVersion(applicationMajor, applicationMinor);
        writer.startTag("CatalogEntry", 1)
            .attribute("type", entry.typeId())
            .attribute("name", entry.name())
            .attribute("displayPath", entry.displayPath())
            .attribute("author", entry.author())
            .attribute("url", entry.url())
            .attribute("email", entry.email())
            .attribute("version", formatVersion(major, minor))
            .attribute("gizmolVersion", formatVersion(applicationMajor, applicationMinor))
            .endWithText(entry.description());
    }
    writer.endTag("Catalog", 0);
    return writer.takeBytes();
}

void writeCatalog(const std::vector<CatalogEntry>& entries, const std::string& path) {
    AtomicFileWriter::writeFile(path, catalogText(entries));
}

// Characters are counted by UTF-8 lead bytes, so a cut never splits a character. keep holds the
// byte offset where character number maxChars-3 begins. Once the count passes maxChars, the text
// is cut there and "..." is appended, giving exactly maxChars characters. With maxChars 5 and
// "abcdefg", keep becomes 2 and the result is "ab...". A five-character text is returned whole.
// When maxChars is below 3, keep stays 0 and only "..." remains.
std::string boundedCatalogText(const std::string& text, size_t maxChars) {
    size_t chars = 0;
    size_t keep = 0;  // bytes of the first maxChars - 3 characters
    for (size_t i = 0; i < text.size(); ++i) {
        if (!startsCharacter(text[i])) continue;
        if (chars + 3 == maxChars) keep = i;
        if (++chars > maxChars) return text.substr(0, keep) + "...";
    }
    return text;
}

std::vector<CatalogEntry> parseCatalog(const std::string& bytes, const std::string& systemId,
                                       const std::string& dtdFolder, CatalogSource source) {
    const XmlDocument document = parseXmlText(bytes, systemId, XmlParseOptions::catalog(dtdFolder));
    const bool remote = source == CatalogSource::Remote;
    // What a remote entry shows is cut here, once, so that no window is ever handed megabytes of text.
    auto shown = [remote](const std::string& text, size_t maxChars) {
        return remote ? boundedCatalogText(text, maxChars) : text;
    };
    std::vector<CatalogEntry> entries;
    for (const XmlElement* element : childElements(*document.root(), "CatalogEntry")) {
        const std::string name = attributeOr(*element, "name");
        // Both versions are read before the type check, so a bad version is reported ahead of a
        // missing type id.
        const Version version = readVersion(*element, "version", name, systemId);
        const Version application = readVersion(*element, "gizmolVersion", name, systemId);
        const std::string type = attributeOr(*element, "type");
        // Without a type id an entry could be taken for any group: neither new nor an upgrade of one.
        if (remote && type.empty()) {
            throw XmlParseError(XmlFailure::Parse,
                                tr("The catalog entry") + " " + quotedEntryName(name) + " " + tr("has no type id"),
                                systemId);
        }
        const std::string shownName = shown(name, kCatalogMaxNameChars);
        // Only an absent displayPath falls back to "Groups\t" plus the shown name. A present but
        // empty attribute stays empty.
        auto displayPath = attributeValue(*element, "displayPath");
        entries.emplace_back(shownName, type,
                             shown(elementText(*element), kCatalogMaxDescriptionChars),
                             shown(attributeOr(*element, "email"), kCatalogMaxNameChars),
                             shown(attributeOr(*element, "author"), kCatalogMaxNameChars), attributeOr(*element, "url"),
                             displayPath ? *displayPath : "Groups\t" + shownName, static_cast<unsigned>(version.major),
                             static_cast<unsigned>(version.minor), static_cast<unsigned>(application.major),
                             static_cast<unsigned>(application.minor));
    }
    return entries;
}

bool loadCatalog(const std::string& url, std::vector<CatalogEntry>& entries, const std::string& dtdFolder,
                 CatalogSource source, const FetchOptions& options) {
    std::string bytes;
    try {
        bytes = fetchCatalogBytes(url, options);
    } catch (const std::exception& error) {
        // The user who cancelled knows why nothing came.
        const auto* fetchError = dynamic_cast<const FetchError*>(&error);
        // A cancelled fetch returns false without a message box. Every other fetch failure is
        // shown to the user.
        if (fetchError && fetchError->failure() == FetchFailure::Cancelled) return false;
        UserNotifier::error(tr("Unable to load catalog file"), tr("Unable to load ") + url + "\n" + error.what());
        return false;
    }
    try {
        // The whole catalog is parsed into a separate vector first, so a parse failure leaves
        // entries unchanged. On success the new entries are appended after whatever entries
        // already held.
        std::vector<CatalogEntry> read = parseCatalog(bytes, url, dtdFolder, source);
        entries.insert(entries.end(), read.begin(), read.end());
        return true;
    } catch (const XmlParseError& error) {
        // Load failures and Parse failures get different box titles and wording.
        if (error.failure() == XmlFailure::Load) {
            UserNotifier::error(tr("Unable to load catalog file"), tr("Unable to load ") + url + "\n" + error.what());
        } else {
            UserNotifier::error(tr("Unable to parse catalog file"), tr("Unable to parse ") + url + "\n" + error.what());
        }
        return false;
    }
}

// Each remote entry is matched against the first local entry with the same type id. With no match
// it is a new group. It is an update only when the installed version is lower, so equal or newer
// installs land in neither list. Duplicate remote ids are each pushed.
void compareCatalogs(const std::vector<CatalogEntry>& local, const std::vector<CatalogEntry>& remote,
                     std::vector<CatalogEntry>& updates, std::vector<CatalogEntry>& newGroups) {
    for (const CatalogEntry& candidate : remote) {
        const CatalogEntry* installed = nullptr;
        for (const CatalogEntry& entry : local) {
            if (entry.typeId() == candidate.typeId()) {
                installed = &entry;
                break;
            }
        }
        if (!installed) {
            newGroups.push_back(candidate);
        } else if (installed->hasLowerVersionThan(candidate)) {
            updates.push_back(candidate);
        }
    }
}

}  // namespace sarnox
