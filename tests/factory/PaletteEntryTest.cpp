// The creation menu's order of catalog records: lowered paths, then type ids, one entry per name and type.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factory/PaletteEntry.h"

namespace sarnox {
namespace {

/// "typeId@recordIndex" of each entry, in order.
std::vector<std::string> order(const std::vector<CatalogRecord>& records) {
    std::vector<std::string> found;
    for (const PaletteEntry& entry : paletteEntries(records))
        found.push_back(entry.typeId + "@" + std::to_string(entry.recordIndex));
    return found;
}

TEST(PaletteEntryTest, EntriesSortByLoweredPathThenTypeIdKeepingTheFirstOfOneNameAndType) {
    struct Case {
        const char* what;
        std::vector<CatalogRecord> records;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"names differing in case sort by their lowered paths",
         {{"fx", "filter", "effects\tfilter"}, {"bb", "Filter", "Building Blocks\tFilter"}},
         {"bb@1", "fx@0"}},
        {"one name and type under two paths gives the first record only",
         {{"t", "Twin", "Zeta\tTwin"}, {"t", "Twin", "Alpha\tTwin"}},
         {"t@0"}},
        {"one path, two types: by type id",
         {{"b.2", "Same", "F\tSame"}, {"a.1", "Same", "F\tSame"}},
         {"a.1@1", "b.2@0"}},
        {"bytes above 127 come after ASCII and a prefix comes first",
         {{"u", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, {"z", "zz", "zz"}, {"y", "z", "z"}},
         {"y@2", "z@1", "u@0"}},
        {"records without a type id are left out", {{"", "Nothing", "Nothing"}, {"k", "Kept", "Kept"}}, {"k@1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(order(c.records), c.expected) << c.what;
}

TEST(PaletteEntryTest, TheOrderIsTotalSoTiesAreSettledAndNoCycleArises) {
    // Equal names with paths and type ids pulling different ways: the path decides, then the type id.
    const std::vector<CatalogRecord> records = {
        {"t2", "x", "p1\tx"}, {"t1", "x", "p3\tx"}, {"t0", "y", "p2\ty"}, {"t3", "X", "P1\tX"}};
    EXPECT_EQ(order(records), (std::vector<std::string>{"t2@0", "t3@3", "t0@2", "t1@1"}));
    EXPECT_EQ(toLowerCopy("Building Blocks\t\xc3\x89"), "building blocks\t\xc3\x89") << "only ASCII letters";
}

}  // namespace
}  // namespace sarnox
