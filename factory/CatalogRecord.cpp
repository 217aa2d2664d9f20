// Ordering of catalog records by their concatenated type id and display path.
#include "factory/CatalogRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace sarnox {

namespace {

/// <0, 0 or >0 as the concatenations compare, without building them: runs of
/// bytes compared at once, unsigned, across the boundary of the two parts.
int compareKeys(const CatalogRecord& a, const CatalogRecord& b) {
    const std::string* const partsA[2] = {&a.typeId, &a.displayPath};
    const std::string* const partsB[2] = {&b.typeId, &b.displayPath};
    std::size_t partA = 0, partB = 0;  // the part being read
    std::size_t atA = 0, atB = 0;      // the offset in that part
    for (;;) {
        while (partA < 2 && atA == partsA[partA]->size()) ++partA, atA = 0;
        while (partB < 2 && atB == partsB[partB]->size()) ++partB, atB = 0;
        if (partA == 2 || partB == 2) return partA == partB ? 0 : partA == 2 ? -1 : 1;
        const std::size_t run = std::min(partsA[partA]->size() - atA, partsB[partB]->size() - atB);
        if (const int order = std::memcmp(partsA[partA]->data() + atA, partsB[partB]->data() + atB, run))
            return order < 0 ? -1 : 1;
        atA += run;
        atB += run;
    }
}

}  // namespace

bool operator<(const CatalogRecord& a, const CatalogRecord& b) { return compareKeys(a, b) < 0; }

bool sameRecord(const CatalogRecord& a, const CatalogRecord& b) { return compareKeys(a, b) == 0; }

}  // namespace sarnox
