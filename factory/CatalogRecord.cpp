// Ordering of catalog records by their concatenated type id and display path.
#include "factory/CatalogRecord.h"

#include <cstddef>

namespace sarnox {

namespace {

/// Byte i of typeId + displayPath (i below the sum of both lengths).
unsigned char keyByte(const CatalogRecord& record, std::size_t i) {
    const std::size_t typeLength = record.typeId.size();
    const char c = i < typeLength ? record.typeId[i] : record.displayPath[i - typeLength];
    return static_cast<unsigned char>(c);
}

/// <0, 0 or >0 as the concatenations compare, without building them.
int compareKeys(const CatalogRecord& a, const CatalogRecord& b) {
    const std::size_t lengthA = a.typeId.size() + a.displayPath.size();
    const std::size_t lengthB = b.typeId.size() + b.displayPath.size();
    const std::size_t common = lengthA < lengthB ? lengthA : lengthB;
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = keyByte(a, i);
        const unsigned char y = keyByte(b, i);
        if (x != y) return x < y ? -1 : 1;
    }
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

}  // namespace

bool operator<(const CatalogRecord& a, const CatalogRecord& b) { return compareKeys(a, b) < 0; }

bool sameRecord(const CatalogRecord& a, const CatalogRecord& b) { return compareKeys(a, b) == 0; }

}  // namespace sarnox
