// Reading group-file headers into catalog entries, and turning entries into palette records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "factory/CatalogEntry.h"
#include "factory/CatalogRecord.h"

namespace sarnox {

/// Whether reading group files shows its progress dialog and its final count.
enum class GroupParseMode { Interactive, Quiet };

/// The catalog entry of one group file, from the attributes of its first
/// "GizmolGroup" element: name = "displayName" (else the file name without
/// folder and extension), type = "type" (else "com.sarnox.groups." and that
/// file name), author and "displayPath" as written (empty when absent),
/// version "major.minor" (1.0 when absent), url = the path, description and
/// e-mail empty, application version 1.0. The file is validated against
/// "Gizmol.dtd" from dtdFolder (empty: the base directory's "layouts").
/// Empty when the document has no "GizmolGroup". Throws XmlParseError when the
/// file cannot be read or does not parse or validate. GUI thread.
std::optional<CatalogEntry> readGroupFileEntry(const std::string& path, const std::string& dtdFolder = std::string());

/// The entry readGroupFileEntry would give for a group file of these bytes
/// stored at the path (the path gives the defaults of name and type), read
/// before the bytes are stored anywhere; systemId names the bytes in messages.
/// Throws XmlParseError as readGroupFileEntry. GUI thread.
std::optional<CatalogEntry> readGroupTextEntry(const std::string& bytes, const std::string& path,
                                               const std::string& systemId,
                                               const std::string& dtdFolder = std::string());

/// Reads the entries of the group files in order, skipping files without a
/// group. A file that does not parse shows a box titled "Unable to parse group
/// file" ("Unable to parse <path>" and the parser's message) and is skipped.
/// Interactive: a progress dialog "Updating groups cache" runs over the files
/// ("Processing : <path>"), and a box titled "Sarnox Gizmol" says "<n> groups
/// found" at the end. GUI thread.
std::vector<CatalogEntry> rebuildGroupsCache(const std::vector<std::string>& files, GroupParseMode mode,
                                             const std::string& dtdFolder = std::string());

/// The palette record of a library entry: type id = the entry's type, or
/// "group.unknown." and its name when the type is empty; display name = its
/// name; display path = "Groups", TAB and the name when the entry has none,
/// else the entry's display path with every backslash-"t" turned into a TAB;
/// isGroup set.
CatalogRecord groupRecord(const CatalogEntry& entry);

}  // namespace sarnox
