// Tests of the built-in module factory: the table, its catalog and the per-type naming of new modules.
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Gizmol.h"
#include "factory/BasicGizmolsFactory.h"
#include "factory/BuiltinModuleTable.h"
#include "factory/FactoryTestModules.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::TypedProbe;

// Each maker returns a probe carrying its row's type id and the prefix the factory names it from;
// the tests below show "Gain" becoming "Gain_0", "Gain_1" and so on.
std::unique_ptr<Gizmol> makeGain() { return std::make_unique<TypedProbe>("t.Gain", "Gain"); }
std::unique_ptr<Gizmol> makePan() { return std::make_unique<TypedProbe>("t.Pan", "Pan"); }
// One class behind two rows, as the file output module's 2- and 6-channel rows.
std::unique_ptr<Gizmol> makeOutput2() { return std::make_unique<TypedProbe>("t.Output_2", "Output"); }
// Two rows share the prefix "Output" but have different type ids, so the naming test can show
// whether counters are kept per id or per prefix.
std::unique_ptr<Gizmol> makeOutput6() { return std::make_unique<TypedProbe>("t.Output_6", "Output"); }

// Rows give folders (each ending in a tab), type id, display name and maker. The "t.NotYet" row
// has a null maker, so the tests can check that such a row creates nothing and is left out of the
// catalog.
std::vector<BuiltinModuleRow> fixtureRows() {
    return {
        {"Mixing\t", "t.Gain", "Gain", &makeGain},
        {"Building Blocks\tMath\t", "t.NotYet", "Not Yet", nullptr},
        {"Mixing\t", "t.Pan", "Pan", &makePan},
        {"Audio File\tOutput\t", "t.Output_2", "2 channels", &makeOutput2},
        {"Audio File\tOutput\t", "t.Output_6", "6 channels", &makeOutput6},
    };
}

// Trace: three Gains take 0, 1 and 2, and Pan starts its own count at 0. Output_6 and then
// Output_2 are both named "Output_0", because the counter is keyed by type id, not by the shared
// prefix. The last Gain continues at 3.
TEST(BasicGizmolsFactoryTest, NamesModulesFromPrefixAndACounterPerTypeId) {
    BasicGizmolsFactory factory(fixtureRows());
    std::vector<std::unique_ptr<Gizmol>> made;
    const char* const asked[] = {"t.Gain", "t.Gain", "t.Gain", "t.Pan", "t.Output_6", "t.Output_2", "t.Gain"};
    const char* const names[] = {"Gain_0", "Gain_1", "Gain_2", "Pan_0", "Output_0", "Output_0", "Gain_3"};
    for (std::size_t i = 0; i < std::size(asked); ++i) {
        SCOPED_TRACE(asked[i]);
        made.push_back(factory.create(asked[i]));
        ASSERT_NE(made.back(), nullptr);
        EXPECT_EQ(made.back()->getType(), asked[i]);
        EXPECT_EQ(made.back()->getName(), names[i]);
    }
}

// The counter is 1 after a call that made nothing, so create advances it for any id, even unknown,
// empty or maker-less ones. "t.gain" fails only because it differs in case from "t.Gain".
TEST(BasicGizmolsFactoryTest, IdsWithoutAModuleGiveNullButStillCount) {
    BasicGizmolsFactory factory(fixtureRows());
    // Exact, case-sensitive comparison; a row without a class makes nothing.
    for (const char* id : {"t.gain", "t.NotYet", "t.Unknown", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(factory.create(id), nullptr);
        EXPECT_EQ(factory.counterOf(id), 1u);
    }
}

// Two Gains push the counter to 2; release() drops it to 0, so the next Gain is named "Gain_0"
// again.
TEST(BasicGizmolsFactoryTest, ReleaseRestartsTheCounters) {
    BasicGizmolsFactory factory(fixtureRows());
    factory.create("t.Gain");
    factory.create("t.Gain");
    factory.release();
    EXPECT_EQ(factory.counterOf("t.Gain"), 0u);
    EXPECT_EQ(factory.create("t.Gain")->getName(), "Gain_0");
}

// Five rows give four records because the maker-less row is skipped. The others keep table order,
// and each path is folders plus display name, e.g. "Mixing\t" + "Gain". The reserved fields carry
// fixed values in every record.
TEST(BasicGizmolsFactoryTest, CatalogListsRowsWithAModuleInTableOrder) {
    BasicGizmolsFactory factory(fixtureRows());
    const std::vector<CatalogRecord> records = factory.catalog();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].typeId, "t.Gain");
    EXPECT_EQ(records[0].displayName, "Gain");
    EXPECT_EQ(records[0].displayPath, "Mixing\tGain");
    EXPECT_EQ(records[1].typeId, "t.Pan");
    EXPECT_EQ(records[2].displayPath, "Audio File\tOutput\t2 channels");
    EXPECT_EQ(records[3].typeId, "t.Output_6");
    for (const CatalogRecord& record : records) {
        EXPECT_EQ(record.reservedText, "");
        EXPECT_EQ(record.reservedFirst, 1);
        EXPECT_EQ(record.reservedSecond, 0);
        EXPECT_FALSE(record.isGroup);
    }
}

// set::insert returns false in .second for a repeat, which flags duplicate ids. Folders must be
// non-empty, end in a tab and contain no "\t\t", so appending a display name never yields an empty
// path level. The indexed checks pin the table's order.
TEST(BasicGizmolsFactoryTest, BuiltinTableHoldsEveryTypeOnceWithWellFormedFolders) {
    const std::vector<BuiltinModuleRow>& table = builtinModuleTable();
    ASSERT_EQ(table.size(), 104u);  // the palette's 102 types and the two audio-file modules made by id
    std::set<std::string> ids;
    for (const BuiltinModuleRow& row : table) {
        SCOPED_TRACE(row.typeId);
        EXPECT_TRUE(ids.insert(row.typeId).second) << "type id listed twice";
        const std::string folders = row.folders;
        ASSERT_FALSE(folders.empty());
        EXPECT_EQ(folders.back(), '\t');
        EXPECT_EQ(folders.find("\t\t"), std::string::npos);
        EXPECT_FALSE(std::string(row.displayName).empty());
    }
    EXPECT_STREQ(table[0].typeId, "com.sarnox.DelayLine");
    EXPECT_STREQ(table[6].folders, "Building Blocks\tOscillators\t");
    EXPECT_STREQ(table[6].typeId, "com.sarnox.Oscillator");
    EXPECT_STREQ(table[6].displayName, "Basic Oscillator");
    EXPECT_STREQ(table[60].typeId, "com.sarnox.AudioFileOutput_2");
    EXPECT_STREQ(table[101].typeId, "com.sarnox.MagnitudeVariable");
    EXPECT_EQ(ids.count("com.sarnox.AudioFileStreamer"), 1u);
    EXPECT_EQ(ids.count("com.sarnox.BasicAudioBuffer"), 1u);
}

// Every row with a module class: offered in table order, and its module
// carries the row's type id, is named "<prefix>_0" and initialises.
TEST(BasicGizmolsFactoryTest, EveryWiredRowMakesItsTypeUnderItsRecord) {
    test::TestGraph graph;
    // A default-built factory is checked against builtinModuleTable(). `next` walks the catalog in
    // step with the wired rows, so any reordering or extra record fails.
    BasicGizmolsFactory factory;
    const std::vector<CatalogRecord> records = factory.catalog();
    std::size_t next = 0;
    for (const BuiltinModuleRow& row : builtinModuleTable()) {
        if (!row.make) continue;
        SCOPED_TRACE(row.typeId);
        ASSERT_LT(next, records.size());
        EXPECT_EQ(records[next].typeId, row.typeId);
        EXPECT_EQ(records[next].displayPath, std::string(row.folders) + row.displayName);
        ++next;
        std::unique_ptr<Gizmol> module = factory.create(row.typeId);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getType(), row.typeId);
        EXPECT_FALSE(module->getNamePrefix().empty());
        // Each type is created once on a fresh factory, so every counter is still 0 and the name
        // is the prefix plus "_0".
        EXPECT_EQ(module->getName(), module->getNamePrefix() + "_0");
        // Each created module is handed to the test graph, so every wired type is exercised beyond
        // construction.
        graph.adopt(std::move(module));
    }
    EXPECT_EQ(next, records.size());
}

}  // namespace
}  // namespace sarnox
