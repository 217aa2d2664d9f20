// PaletteEntry: the catalog's records in the order of the patchbay's creation menu, one entry per name and type.
#pragma once

#include <string>
#include <vector>

#include "factory/CatalogRecord.h"

namespace sarnox {

/// One creatable type as a menu of the catalog lists it: the record's
/// position in Factory::allRecords (menus number their entries by it), its
/// three texts and the display path with its ASCII upper-case letters lowered.
/// Plain value.
struct PaletteEntry {
    int recordIndex = 0;
    std::string typeId;
    std::string displayName;
    std::string displayPath;
    std::string loweredPath;
};

/// Menu order: the lowered display paths as unsigned bytes (a proper prefix
/// first), then the type ids the same way, then the display paths as they
/// are, then the record positions. A strict total order, so any sort or set
/// gives one result.
struct PaletteEntryLess {
    bool operator()(const PaletteEntry& a, const PaletteEntry& b) const;
};

/// The text with the ASCII letters A to Z lowered; other bytes (UTF-8 included) stay.
std::string toLowerCopy(const std::string& text);

/// The entries of the records in menu order. Records without a type id are
/// left out (nothing could be made of them); of several records with one
/// display name and one type id only the first in list order is kept.
std::vector<PaletteEntry> paletteEntries(const std::vector<CatalogRecord>& records);

}  // namespace sarnox
