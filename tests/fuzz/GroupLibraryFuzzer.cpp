// libFuzzer target: the groups library's files from arbitrary bytes (catalogs, group-file headers, the file list).
//
// The first byte chooses the reader (modulo 4): 0 a downloaded "catalog.xml",
// 1 a group file's header (a library or downloaded group file on disk), 2 the
// file list ("groupsfilelist.cache"), 3 the library's own "groups.cache". What
// a reader lets through is written again and must read back the same; what a
// remote catalog lets through has a type id and texts within their bounds.
// In a catalog text a byte 0x01 stands for 5000 more of the byte before it, so
// that short inputs reach texts far longer than the bounds.
//
// Dictionary:  -dict=tests/fuzz/group.dict
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "factory/Catalog.h"
#include "factory/CatalogEntry.h"
#include "factory/GroupFileList.h"
#include "factory/GroupsCache.h"
#include "factory/XmlParser.h"
#include "factory/XmlPlatform.h"

namespace {

using namespace sarnox;

std::string workFolder;
std::string dtdFolder;

bool sameEntry(const CatalogEntry& a, const CatalogEntry& b) {
    unsigned aMajor = 0, aMinor = 0, bMajor = 0, bMinor = 0;
    unsigned aAppMajor = 0, aAppMinor = 0, bAppMajor = 0, bAppMinor = 0;
    a.version(aMajor, aMinor);
    b.version(bMajor, bMinor);
    a.applicationVersion(aAppMajor, aAppMinor);
    b.applicationVersion(bAppMajor, bAppMinor);
    return a.name() == b.name() && a.typeId() == b.typeId() && a.description() == b.description() &&
           a.email() == b.email() && a.author() == b.author() && a.url() == b.url() &&
           a.displayPath() == b.displayPath() && aMajor == bMajor && aMinor == bMinor && aAppMajor == bAppMajor &&
           aAppMinor == bAppMinor;
}

/// Catalog texts grow by 5000 bytes for every 0x01, up to this many bytes.
constexpr std::size_t maxExpandedBytes = static_cast<std::size_t>(8) << 20;

/// The text with every 0x01 standing for 5000 more of the byte before it.
std::string expandRuns(const std::string& text) {
    std::string expanded;
    for (char c : text) {
        if (c == '\x01' && !expanded.empty() && expanded.size() < maxExpandedBytes) {
            expanded.append(5000, expanded.back());
        } else {
            expanded += c;
        }
    }
    return expanded;
}

std::size_t utf8Chars(const std::string& text) {
    std::size_t chars = 0;
    for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return chars;
}

/// What a remote catalog lets through: a type id, and texts within their bounds.
void checkRemoteEntries(const std::vector<CatalogEntry>& entries) {
    for (const CatalogEntry& entry : entries) {
        if (entry.typeId().empty()) std::abort();
        for (const std::string* text : {&entry.name(), &entry.author(), &entry.email()}) {
            if (utf8Chars(*text) > kCatalogMaxNameChars) std::abort();
        }
        if (utf8Chars(entry.description()) > kCatalogMaxDescriptionChars) std::abort();
    }
}

/// The entries written as a catalog read back the same, and compare sanely.
void checkCatalogRoundTrip(const std::vector<CatalogEntry>& entries, CatalogSource source) {
    const std::vector<CatalogEntry> again = parseCatalog(catalogText(entries), "again.xml", dtdFolder, source);
    if (again.size() != entries.size()) std::abort();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!sameEntry(entries[i], again[i])) std::abort();
        groupRecord(entries[i]);
    }
    std::vector<CatalogEntry> updates;
    std::vector<CatalogEntry> newGroups;
    compareCatalogs(entries, again, updates, newGroups);
    if (!updates.empty() || !newGroups.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folderTemplate[] = "/tmp/gizmol-fuzz-groups-XXXXXX";
    if (!::mkdtemp(folderTemplate)) std::abort();
    workFolder = folderTemplate;
    dtdFolder = std::string(GIZMOL_DATA_DIR) + "/layouts";
    XmlPlatform::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
    case 3: {
        const CatalogSource source = data[0] % 4 == 0 ? CatalogSource::Remote : CatalogSource::Library;
        std::vector<CatalogEntry> entries;
        try {
            entries = parseCatalog(expandRuns(text), "catalog.xml", dtdFolder, source);
        } catch (const XmlParseError&) {
            return 0;
        }
        if (source == CatalogSource::Remote) checkRemoteEntries(entries);
        checkCatalogRoundTrip(entries, source);
        break;
    }
    case 1: {
        const std::string path = workFolder + "/Fuzzed Group.ggrp";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::optional<CatalogEntry> entry;
        try {
            entry = readGroupFileEntry(path, dtdFolder);
        } catch (const XmlParseError&) {
            return 0;
        }
        if (entry) {
            if (entry->url() != path || entry->name().empty() || entry->typeId().empty()) std::abort();
            checkCatalogRoundTrip({*entry}, CatalogSource::Library);
        }
        break;
    }
    case 2: {
        const FileStamps stamps = parseFileList(text);
        const FileStamps again = parseFileList(fileListText(stamps));
        for (const auto& [path, stamp] : stamps) {
            if (fileListLine(path, stamp).empty()) continue;
            auto found = again.find(path);
            if (found == again.end() || found->second != stamp) std::abort();
        }
        break;
    }
    }
    return 0;
}
