// CatalogRecord: one creatable module type as the palette and the factory list it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace sarnox {

/// One creatable type, a plain value copied freely.
///
/// Records are ordered by one byte string, typeId followed directly by
/// displayPath; two records are the same record when neither orders before
/// the other, so the display name, the reserved fields and isGroup play no part
/// in a record's identity ("ab" filed under "c" and "a" filed under "bc" are one record).
struct CatalogRecord {
    /// The id handed to GizmolFactory::create ("com.sarnox.<Name>", device, group or plug-in ids).
    std::string typeId;
    /// The label of the type.
    std::string displayName;
    /// Where the type is filed: folder names, each followed by one TAB, then as
    /// a rule the display name.
    std::string displayPath;
    /// Left empty by every factory; copied with the record, read by nothing.
    std::string reservedText;
    /// Made 1; copied with the record, read by nothing.
    std::int32_t reservedFirst = 1;
    /// Made 0; copied with the record, read by nothing.
    std::int32_t reservedSecond = 0;
    /// True only for records of the groups library.
    bool isGroup = false;

    CatalogRecord() = default;
    /// A record with its three texts; the other fields keep their defaults.
    CatalogRecord(std::string type, std::string name, std::string path)
        : typeId(std::move(type)), displayName(std::move(name)), displayPath(std::move(path)) {}
};

/// Record order: typeId + displayPath compared as unsigned bytes.
bool operator<(const CatalogRecord& a, const CatalogRecord& b);

/// True when neither record orders before the other (same typeId + displayPath).
bool sameRecord(const CatalogRecord& a, const CatalogRecord& b);

}  // namespace sarnox
