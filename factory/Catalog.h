// Catalogs of groups ("groups.cache", the remote "catalog.xml"): writing, reading, fetching and comparing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "factory/CatalogEntry.h"
#include "factory/UrlFetcher.h"

namespace sarnox {

/// Where a catalog comes from. The library's own cache is a file the program
/// wrote from its group files and is read as it stands. A remote catalog is
/// outside input: an entry without a type id refuses the whole catalog, and
/// the texts the group manager shows (name, author, e-mail, description) are
/// cut to their bounds, ending in "...".
enum class CatalogSource { Library, Remote };

/// Longest name, author and e-mail a remote catalog entry keeps, in characters.
constexpr size_t kCatalogMaxNameChars = 256;
/// Longest description a remote catalog entry keeps, in characters.
constexpr size_t kCatalogMaxDescriptionChars = 4096;

/// The UTF-8 text cut to at most maxChars characters: a longer one keeps its
/// first maxChars - 3 characters and ends in "...". Cutting again changes nothing.
std::string boundedCatalogText(const std::string& text, size_t maxChars);

/// The text of a catalog file in ISO-8859-1: the XML declaration, the DOCTYPE
/// "Catalog" with "Catalog.dtd", "<Catalog>", one line per entry
///     TAB <CatalogEntry type=".." name=".." displayPath=".." author=".." url=".."
///         email=".." version="1.2" gizmolVersion="0.5701">description</CatalogEntry>
/// (all on one line) and "</Catalog>", each line ended by "\n".
std::string catalogText(const std::vector<CatalogEntry>& entries);

/// Writes the catalog file for the entries, replacing the file whole (see
/// AtomicFileWriter). Throws FileWriteError when it cannot; the old file then
/// stays as it was. GUI thread.
void writeCatalog(const std::vector<CatalogEntry>& entries, const std::string& path);

/// Reads the entries of a catalog text, validated against "Catalog.dtd" from
/// the DTD folder (empty: the base directory's "layouts" folder). An entry
/// without "displayPath" is filed under "Groups", a TAB and its name; the
/// texts of a remote catalog are bounded (see CatalogSource). Throws
/// XmlParseError for a text that does not parse or validate, whose versions
/// are not "major.minor" numbers, or, when remote, one of whose entries has
/// no type id (the message names the entry); nothing is read then. GUI thread.
std::vector<CatalogEntry> parseCatalog(const std::string& bytes, const std::string& systemId,
                                       const std::string& dtdFolder = std::string(),
                                       CatalogSource source = CatalogSource::Remote);

/// Fetches the catalog at the url and appends its entries. A "file://" url (or
/// a plain path) is read from disk; an "http://" or "https://" url is
/// downloaded with the options (see fetchUrl). When the catalog cannot be
/// had, a box titled "Unable to load catalog file" says "Unable to load <url>"
/// and why; when it does not parse, one titled "Unable to parse catalog file"
/// says "Unable to parse <url>" and the parser's message; a download the user
/// cancelled shows nothing. Either way nothing is appended and the result is
/// false. GUI thread; returns when the transfer ends.
bool loadCatalog(const std::string& url, std::vector<CatalogEntry>& entries,
                 const std::string& dtdFolder = std::string(), CatalogSource source = CatalogSource::Remote,
                 const FetchOptions& options = FetchOptions());

/// Sorts remote entries against local ones, in remote order: a remote entry
/// whose type no local entry has goes to `newGroups`; otherwise the first local
/// entry of that type decides, and the remote entry goes to `updates` when its
/// version is higher (major, then minor, as numbers: 1.10 is higher than 1.2)
/// and nowhere when it is not. The two lists are only appended to.
void compareCatalogs(const std::vector<CatalogEntry>& local, const std::vector<CatalogEntry>& remote,
                     std::vector<CatalogEntry>& updates, std::vector<CatalogEntry>& newGroups);

/// The text as a catalog attribute value or description: the double quote,
/// "&", "<" and ">" as references, TAB, CR and LF as character references.
std::string catalogEscape(const std::string& text);

}  // namespace sarnox
