// The creation menu's order of catalog records.
#include "factory/PaletteEntry.h"

#include <algorithm>
#include <set>
#include <utility>

namespace sarnox {

namespace {

/// Byte order as unsigned characters (std::string compares through char_traits<char>, which may be signed).
int compareBytes(const std::string& a, const std::string& b) {
    // Example: "ab" and "abc" share two bytes, so the shorter sorts first; a byte 0xC3 sorts after
    // 'z' (0x7A) here, where a signed char would have made it negative and put it first.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool PaletteEntryLess::operator()(const PaletteEntry& a, const PaletteEntry& b) const {
    // Each key decides only when it differs; equal keys fall through to the next, and recordIndex
    // finally separates entries that are otherwise equal.
    if (const int c = compareBytes(a.loweredPath, b.loweredPath)) return c < 0;
    if (const int c = compareBytes(a.typeId, b.typeId)) return c < 0;
    if (const int c = compareBytes(a.displayPath, b.displayPath)) return c < 0;
    return a.recordIndex < b.recordIndex;
}

std::string toLowerCopy(const std::string& text) {
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

std::vector<PaletteEntry> paletteEntries(const std::vector<CatalogRecord>& records) {
    std::vector<PaletteEntry> entries;
    std::set<std::pair<std::string, std::string>> seen;  // display name, type id
    // recordIndex is k, the position in the input counting skipped records too, so it still
    // indexes the caller's list after filtering.
    for (std::size_t k = 0; k < records.size(); ++k) {
        const CatalogRecord& record = records[k];
        if (record.typeId.empty()) continue;
        // The key is the pair of display name and type id, so a record of the same type under
        // another name is kept as an entry of its own.
        if (!seen.emplace(record.displayName, record.typeId).second) continue;
        PaletteEntry entry;
        entry.recordIndex = static_cast<int>(k);
        entry.typeId = record.typeId;
        entry.displayName = record.displayName;
        entry.displayPath = record.displayPath;
        entry.loweredPath = toLowerCopy(record.displayPath);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), PaletteEntryLess());
    return entries;
}

}  // namespace sarnox
