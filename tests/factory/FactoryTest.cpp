// Tests of the module factory: creation by type id, unique ids, placeholders, the catalog maps and notifications.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Gizmol.h"
#include "engine/UnknownGizmol.h"
#include "factory/BasicGizmolsFactory.h"
#include "factory/BuiltinModuleTable.h"
#include "factory/Factory.h"
#include "factory/FactoryTestModules.h"
#include "factory/InstantiationException.h"

namespace sarnox {
namespace {

using test::RecordingListener;
using test::ScriptedFactory;
using test::TypedProbe;

/// A factory with no start-up factories and one scripted factory offering the given ids.
struct FactoryWith {
    // Ownership of the scripted factory passes to the Factory, so a raw pointer is kept first; it
    // stays usable while the Factory holds the factory, and lets tests edit its records and hooks
    // after registration.
    explicit FactoryWith(std::vector<CatalogRecord> records) {
        auto owned = std::make_unique<ScriptedFactory>("first", &log);
        owned->records = std::move(records);
        first = owned.get();
        factory.registerFactory(std::move(owned));
    }
    ScriptedFactory& addFactory(const std::string& name, std::vector<CatalogRecord> records) {
        auto owned = std::make_unique<ScriptedFactory>(name, &log);
        owned->records = std::move(records);
        ScriptedFactory& made = *owned;
        factory.registerFactory(std::move(owned));
        return made;
    }
    std::vector<std::string> log;
    // Built with FactorySet::Empty, so the only catalogs are those of the factories registered
    // through this fixture.
    Factory factory{FactorySet::Empty};
    ScriptedFactory* first = nullptr;
};

// Each record's display name falls back to its type id when none is given, so record("t.X", "A")
// yields name "t.X" and path "A".
CatalogRecord record(const std::string& typeId, const std::string& path, const std::string& name = "") {
    return CatalogRecord(typeId, name.empty() ? typeId : name, path);
}

// Each record becomes "typeId|displayPath", which lets a whole catalog be compared against one
// expected vector.
std::vector<std::string> keysOf(const std::vector<CatalogRecord>& records) {
    std::vector<std::string> keys;
    for (const CatalogRecord& r : records) keys.push_back(r.typeId + "|" + r.displayPath);
    return keys;
}

// -------------------------------------------------------------------------
// Creating modules and their unique ids

TEST(FactoryTest, UnknownTypeIdGivesAnInactivePlaceholderKeepingTheId) {
    // "t.known" differs from the offered "t.Known" only in letter case, so it counts as unknown
    // too.
    FactoryWith fixture({record("t.Known", "A\tKnown")});
    for (const char* typeId : {"t.Missing", "t.known", "com.sarnox.Gain"}) {
        SCOPED_TRACE(typeId);
        std::unique_ptr<Gizmol> module = fixture.factory.createGizmol(typeId, "");
        auto* placeholder = dynamic_cast<UnknownGizmol*>(module.get());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->getOriginalType(), typeId);
        EXPECT_FALSE(placeholder->isActive());
    }
    // Zero create calls show that an unknown id is answered with a placeholder without asking any
    // registered factory.
    EXPECT_EQ(fixture.first->createCalls, 0);
}

TEST(FactoryTest, UniqueIdIsKeptWhenFreeAndRenewedWhenTaken) {
    // The holder keeps "UID_taken" registered for the whole test, so asking for that id has to
    // yield a different one.
    FactoryWith fixture({record("t.Known", "A\tKnown")});
    TypedProbe holder("t.Other", "Other");
    holder.setId("UID_taken");

    struct Case {
        const char* typeId;
        const char* uid;
        // ConstructorId expects the id drawn by the module's constructor, Asked expects the
        // requested id, and Fresh expects a newly drawn one.
        enum { ConstructorId, Asked, Fresh } expect;
    };
    const Case cases[] = {
        {"t.Known", "", Case::ConstructorId},      {"t.Missing", "", Case::ConstructorId},
        {"t.Known", "UID_free", Case::Asked},      {"t.Missing", "UID_free", Case::Asked},
        {"t.Known", "UID_taken", Case::Fresh},     {"t.Missing", "UID_taken", Case::Fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typeId) + " " + c.uid);
        // Each case starts the counter at its own value, e.g. the third case at 9000000020, so the
        // expected id "UID_9000000020" cannot be confused with one left from another case.
        const std::int64_t next = 9000000000 + 10 * (&c - cases);
        setUniqueIdCounter(next);
        std::unique_ptr<Gizmol> module = fixture.factory.createGizmol(c.typeId, c.uid);
        ASSERT_NE(module, nullptr);
        switch (c.expect) {
            case Case::ConstructorId:
                EXPECT_EQ(module->getId(), "UID_" + std::to_string(next));
                break;
            case Case::Asked:
                EXPECT_EQ(module->getId(), c.uid);
                break;
            case Case::Fresh:
                // The fresh id is drawn before the module is made.
                EXPECT_EQ(module->getId(), "UID_" + std::to_string(next));
                break;
        }
        // The made module is registered under whichever id it ended up with.
        EXPECT_EQ(findGizmolById(module->getId()), module.get());
        // The holder still owns "UID_taken" after every case, so a clash renews the new module's
        // id and never takes the id from its holder.
        EXPECT_EQ(findGizmolById("UID_taken"), &holder);
    }
}

/// A module whose constructor makes a helper module and gives it an id.
class ModuleWithHelper : public TypedProbe {
public:
    // The helper takes its id inside this constructor, so it is registered before the factory can
    // hand the outer module the id it was asked for.
    explicit ModuleWithHelper(const std::string& helperId) : TypedProbe("t.Nest", "Nest") {
        helper_ = std::make_unique<TypedProbe>("t.Helper", "Helper");
        helper_->setId(helperId);
    }
    Gizmol& helper() { return *helper_; }

private:
    std::unique_ptr<Gizmol> helper_;
};

TEST(FactoryTest, UniqueIdTakenDuringConstructionIsRenewedNotStolen) {
    FactoryWith fixture({record("t.Nest", "Nest")});
    // Here the scripted factory builds a ModuleWithHelper whose helper claims the same id that
    // createGizmol is then asked to give.
    fixture.first->makeModule = [](const std::string&) { return std::make_unique<ModuleWithHelper>("UID_asked"); };
    std::unique_ptr<Gizmol> module = fixture.factory.createGizmol("t.Nest", "UID_asked");
    Gizmol& helper = static_cast<ModuleWithHelper&>(*module).helper();
    EXPECT_EQ(helper.getId(), "UID_asked");
    EXPECT_EQ(findGizmolById("UID_asked"), &helper);
    // The requested id was free when asked for but taken during construction, so the outer module
    // gets another id and the helper keeps its own.
    EXPECT_NE(module->getId(), "UID_asked");
    EXPECT_EQ(findGizmolById(module->getId()), module.get());
}

TEST(FactoryTest, MissingAudioOutputIdsBecomeTheFirstDuplexDevice) {
    // Only "AudioOutput_7" is offered, so the two ids below are missing output ids and should map
    // onto the duplex record.
    FactoryWith fixture({record("AudioDuplex_0", "Devices\tDuplex"), record("AudioOutput_7", "Devices\tOut")});
    for (const char* typeId : {"AudioOutput_3", "old.AudioOutput_1"}) {
        SCOPED_TRACE(typeId);
        // Both "AudioOutput_3" and "old.AudioOutput_1" hold "AudioOutput_", and neither is
        // offered.
        std::unique_ptr<Gizmol> module = fixture.factory.createGizmol(typeId, "UID_fromLayout");
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getType(), "AudioDuplex_0");
        EXPECT_EQ(dynamic_cast<UnknownGizmol*>(module.get()), nullptr);
        // The remapped module does not receive the layout's id.
        EXPECT_NE(module->getId(), "UID_fromLayout");  // the id its constructor gave it
    }
    // An offered id containing "AudioOutput_" is made as it is.
    EXPECT_EQ(fixture.factory.createGizmol("AudioOutput_7", "")->getType(), "AudioOutput_7");
}

// Even with no duplex record, the placeholder carries "AudioDuplex_0" rather than the asked id,
// and the layout's id is again not given to it.
TEST(FactoryTest, MissingAudioOutputWithoutDuplexDeviceIsAPlaceholderOfTheDuplexId) {
    FactoryWith fixture({});
    std::unique_ptr<Gizmol> module = fixture.factory.createGizmol("AudioOutput_0", "UID_fromLayout");
    auto* placeholder = dynamic_cast<UnknownGizmol*>(module.get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getOriginalType(), "AudioDuplex_0");
    EXPECT_NE(placeholder->getId(), "UID_fromLayout");
}

TEST(FactoryTest, FactoryRefusalsPassToTheCaller) {
    FactoryWith fixture({record("t.Null", "Null"), record("t.Busy", "Busy")});
    fixture.first->returnsNull = {"t.Null"};
    fixture.first->refuses = {"t.Busy"};
    // A null answer from the factory is passed on unchanged, and the requested id is left
    // unregistered.
    EXPECT_EQ(fixture.factory.createGizmol("t.Null", "UID_free"), nullptr);
    EXPECT_EQ(findGizmolById("UID_free"), nullptr);
    try {
        // The factory's InstantiationException is not caught by createGizmol; it reaches the
        // caller with its message intact.
        fixture.factory.createGizmol("t.Busy", "");
        FAIL() << "no exception";
    } catch (const InstantiationException& refused) {
        EXPECT_STREQ(refused.what(), "Refused t.Busy");
    }
}

TEST(FactoryTest, LaterFactoryWinsAnEqualTypeId) {
    FactoryWith fixture({record("t.Shared", "First\tShared"), record("t.Own", "First\tOwn")});
    // The second factory is registered later, so its record for "t.Shared" is the one the id map
    // uses.
    ScriptedFactory& second = fixture.addFactory("second", {record("t.Shared", "Second\tShared")});
    std::unique_ptr<Gizmol> module = fixture.factory.createGizmol("t.Shared", "");
    // The module's name prefix is the name of the scripted factory that made it, which shows which
    // factory was asked.
    EXPECT_EQ(module->getNamePrefix(), "second");
    EXPECT_EQ(second.createCalls, 1);
    // An id only the first factory offers is still made by the first factory.
    EXPECT_EQ(fixture.factory.createGizmol("t.Own", "")->getNamePrefix(), "first");

    CatalogRecord found;
    ASSERT_TRUE(fixture.factory.recordFor("t.Shared", found));
    EXPECT_EQ(found.displayPath, "Second\tShared");
    // Both records stay in the catalog.
    EXPECT_EQ(keysOf(fixture.factory.allRecords()),
              (std::vector<std::string>{"t.Own|First\tOwn", "t.Shared|First\tShared", "t.Shared|Second\tShared"}));
}

TEST(FactoryTest, RecordForLeavesTheOutputAloneForAnUnknownId) {
    FactoryWith fixture({record("t.Known", "Known")});
    // Every field is preset to "keep" so the test can see whether a failed lookup wrote anything.
    CatalogRecord out("keep", "keep", "keep");
    EXPECT_FALSE(fixture.factory.recordFor("t.Missing", out));
    EXPECT_EQ(out.typeId, "keep");
    // A successful lookup overwrites the output record.
    EXPECT_TRUE(fixture.factory.recordFor("t.Known", out));
    EXPECT_EQ(out.displayPath, "Known");
}

// -------------------------------------------------------------------------
// Record identity and order

TEST(FactoryTest, RecordsAreIdentifiedAndOrderedByTypeIdFollowedByPath) {
    const CatalogRecord ab_c("ab", "one", "c");
    const CatalogRecord a_bc("a", "two", "bc");
    // Identity goes by the joined text of type id and path: "ab"+"c" and "a"+"bc" are both "abc",
    // whatever their display names.
    EXPECT_TRUE(sameRecord(ab_c, a_bc));
    // Since the joined texts are equal, neither record orders before the other.
    EXPECT_FALSE(ab_c < a_bc);
    EXPECT_FALSE(a_bc < ab_c);
    // Both join to text starting with "ab", and "ab" is a prefix of "aba", so the shorter one
    // orders first.
    EXPECT_TRUE(CatalogRecord("a", "", "b") < CatalogRecord("a", "", "ba"));
    // Bytes compare unsigned: a Latin-1 letter sorts after every ASCII one.
    EXPECT_TRUE(CatalogRecord("z", "", "") < CatalogRecord("\xE9", "", ""));

    // Of the two equal records the catalog keeps a single one, and the keys show it is a_bc, the
    // later of the two; "b|" sorts after "a|bc".
    FactoryWith fixture({ab_c, a_bc, record("b", "")});
    EXPECT_EQ(keysOf(fixture.factory.allRecords()), (std::vector<std::string>{"a|bc", "b|"}));
}

TEST(FactoryTest, RecordOrderIsTheOrderOfTheJoinedTexts) {
    // Every split of a few texts into type id and path, against the joined text.
    const std::vector<std::string> texts = {"", "a", "ab", "abc", "abd", "b", "a\xE9", "com.x.A", "com.x.B", "com.x"};
    std::vector<CatalogRecord> records;
    for (const std::string& text : texts) {
        // Splitting "abc" gives ("","abc"), ("a","bc"), ("ab","c") and ("abc",""); all ten texts
        // together give 41 records, each compared with each.
        for (std::size_t split = 0; split <= text.size(); ++split)
            records.emplace_back(text.substr(0, split), "", text.substr(split));
    }
    for (const CatalogRecord& a : records) {
        for (const CatalogRecord& b : records) {
            const std::string joinedA = a.typeId + a.displayPath;
            const std::string joinedB = b.typeId + b.displayPath;
            // Ordering and identity both have to match plain string comparison of the joined texts
            // for every pair.
            ASSERT_EQ(a < b, joinedA < joinedB) << joinedA << " " << joinedB;
            ASSERT_EQ(sameRecord(a, b), joinedA == joinedB) << joinedA << " " << joinedB;
        }
    }
}

// -------------------------------------------------------------------------
// Catalog changes and notifications

TEST(FactoryTest, AddAndRemoveEntryNotifyOneRecordPerCall) {
    FactoryWith fixture({record("t.Base", "Base")});
    RecordingListener listener;
    fixture.factory.addListener(&listener);

    // addEntry is given the owning factory, and the added id becomes creatable at once.
    fixture.factory.addEntry(fixture.first, record("t.Group", "Groups\tGroup"));
    EXPECT_EQ(fixture.factory.createGizmol("t.Group", "")->getType(), "t.Group");
    // The second add has the same type id and path, so it replaces the first record and announces
    // it again.
    fixture.factory.addEntry(fixture.first, record("t.Group", "Groups\tGroup", "Renamed"));  // again: replaced, told again
    CatalogRecord found;
    ASSERT_TRUE(fixture.factory.recordFor("t.Group", found));
    EXPECT_EQ(found.displayName, "Renamed");
    // "t.Group" sorts after "t.Base", so the last record in the catalog is the replacement.
    EXPECT_EQ(fixture.factory.allRecords().back().displayName, "Renamed");

    // Removal goes by identity (type id plus path), so the display name of the given record does
    // not matter.
    fixture.factory.removeEntry(record("t.Group", "Groups\tGroup"));
    EXPECT_FALSE(fixture.factory.recordFor("t.Group", found));
    EXPECT_NE(dynamic_cast<UnknownGizmol*>(fixture.factory.createGizmol("t.Group", "").get()), nullptr);
    // A record that is not there changes nothing but is still announced.
    fixture.factory.removeEntry(record("t.Never", "Never"));

    EXPECT_EQ(listener.events, (std::vector<std::string>{"+t.Group|Groups\tGroup", "+t.Group|Groups\tGroup",
                                                          "-t.Group|Groups\tGroup", "-t.Never|Never"}));
    // Four calls with one record each: two adds and two removes.
    EXPECT_EQ(listener.recordsPerCall, (std::vector<std::size_t>(4, 1)));
    // Only the record from the first factory's own catalog remains.
    EXPECT_EQ(keysOf(fixture.factory.allRecords()), (std::vector<std::string>{"t.Base|Base"}));
}

TEST(FactoryTest, RemovingARecordHandsItsTypeIdToAnotherRecordStillOfferingIt) {
    FactoryWith fixture({record("t.Gain", "Mixing\tGain")});
    // A group file takes the built-in type id over, and is removed again.
    fixture.factory.addEntry(fixture.first, record("t.Gain", "Groups\tMy Gain"));
    CatalogRecord found;
    ASSERT_TRUE(fixture.factory.recordFor("t.Gain", found));
    EXPECT_EQ(found.displayPath, "Groups\tMy Gain");

    // Removing the record the id map uses hands the id back to another record that still offers
    // it.
    fixture.factory.removeEntry(record("t.Gain", "Groups\tMy Gain"));
    ASSERT_TRUE(fixture.factory.recordFor("t.Gain", found));
    EXPECT_EQ(found.displayPath, "Mixing\tGain");
    EXPECT_EQ(dynamic_cast<UnknownGizmol*>(fixture.factory.createGizmol("t.Gain", "").get()), nullptr);

    // Removing a record the id map does not go by leaves the id map alone.
    fixture.factory.addEntry(fixture.first, record("t.Gain", "Other\tGain"));
    // "Mixing\tGain" is not the record the id map uses after "Other\tGain" was added, so its
    // removal leaves the id on "Other\tGain".
    fixture.factory.removeEntry(record("t.Gain", "Mixing\tGain"));
    ASSERT_TRUE(fixture.factory.recordFor("t.Gain", found));
    EXPECT_EQ(found.displayPath, "Other\tGain");
}

TEST(FactoryTest, FallbackPrefersTheRecordEnteredLast) {
    FactoryWith fixture({record("t.X", "A")});
    fixture.addFactory("second", {record("t.X", "B")});
    // Records for "t.X" were entered as A, then B from the second factory, then C; removing C
    // falls back to B.
    fixture.factory.addEntry(fixture.first, record("t.X", "C"));
    fixture.factory.removeEntry(record("t.X", "C"));
    CatalogRecord found;
    ASSERT_TRUE(fixture.factory.recordFor("t.X", found));
    EXPECT_EQ(found.displayPath, "B");
    // The fallback record also decides the maker, so the module comes from the second factory.
    EXPECT_EQ(fixture.factory.createGizmol("t.X", "")->getNamePrefix(), "second");
}

TEST(FactoryTest, RescanAppliesTheDifferenceOfEachFactoryInOrder) {
    // "t.Gone" is listed twice, yet the expected events below show only one removal.
    FactoryWith fixture({record("t.Keep", "Keep", "Old name"), record("t.Gone", "Gone"), record("t.Gone", "Gone")});
    ScriptedFactory& second = fixture.addFactory("second", {record("t.S", "S")});
    // The rescan replaces the first factory's list: "t.Keep" stays with a new name, "t.Gone" is
    // dropped and "t.New" is added twice.
    fixture.first->afterRefresh = {record("t.Keep", "Keep", "New name"), record("t.New", "New"),
                                   record("t.New", "New")};
    RecordingListener listener;
    fixture.factory.addListener(&listener);

    // rescanAll rescans each factory in order and applies only what changed in its catalog.
    fixture.factory.rescanAll();

    // The duplicates yield one event each, and the renamed "t.Keep" yields none.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"-t.Gone|Gone", "+t.New|New"}));
    EXPECT_EQ(listener.recordsPerCall, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(keysOf(fixture.factory.allRecords()), (std::vector<std::string>{"t.Keep|Keep", "t.New|New", "t.S|S"}));
    // A record only renamed is left as it was.
    CatalogRecord found;
    ASSERT_TRUE(fixture.factory.recordFor("t.Keep", found));
    EXPECT_EQ(found.displayName, "Old name");
    EXPECT_EQ(fixture.factory.createGizmol("t.New", "")->getNamePrefix(), "first");
    // Factories are rescanned in the order they were registered.
    EXPECT_EQ(fixture.log, (std::vector<std::string>{"rescan first", "rescan second"}));

    // The second factory's list changes only from now on, so the rescan above left "t.S" in place.
    second.afterRefresh = {record("t.S2", "S2")};
    fixture.log.clear();
    fixture.factory.rebuildAllCatalogs();
    EXPECT_EQ(fixture.log, (std::vector<std::string>{"rebuild first", "rebuild second"}));
    // rebuildAllCatalogs also goes through the factories in order, and the change to the second
    // factory's list shows up in the catalog.
    EXPECT_EQ(keysOf(fixture.factory.allRecords()), (std::vector<std::string>{"t.Keep|Keep", "t.New|New", "t.S2|S2"}));
}

TEST(FactoryTest, RefreshDoesNotTakeARecordAnotherFactoryNowOwns) {
    FactoryWith fixture({record("t.Shared", "Shared")});
    // The second factory is registered later, so it owns "t.Shared" in the id map.
    fixture.addFactory("second", {record("t.Shared", "Shared")});
    fixture.first->afterRefresh = {record("t.Other", "Other")};
    RecordingListener listener;
    fixture.factory.addListener(&listener);

    // After the refresh the first factory no longer lists "t.Shared".
    fixture.factory.rescanAll();

    // No removal event for "t.Shared" is expected, only the addition of "t.Other".
    EXPECT_EQ(listener.events, (std::vector<std::string>{"+t.Other|Other"}));
    // The id map still sends "t.Shared" to the second factory.
    EXPECT_EQ(fixture.factory.createGizmol("t.Shared", "")->getNamePrefix(), "second");
}

TEST(FactoryTest, ListenersAreKeptOnceAndCalledInOrder) {
    FactoryWith fixture({});
    RecordingListener a;
    RecordingListener b;
    fixture.factory.addListener(&a);
    fixture.factory.addListener(&b);
    // Adding a listener a second time leaves it registered once, so it hears each change once.
    fixture.factory.addListener(&a);
    fixture.factory.addEntry(fixture.first, record("t.One", "One"));
    EXPECT_EQ(a.events.size(), 1u);
    EXPECT_EQ(b.events.size(), 1u);
    fixture.factory.removeListener(&a);
    // A removed listener hears nothing more, while the others keep getting events.
    fixture.factory.addEntry(fixture.first, record("t.Two", "Two"));
    EXPECT_EQ(a.events.size(), 1u);
    EXPECT_EQ(b.events.size(), 2u);
}

TEST(FactoryTest, ClearReleasesAndDestroysEveryFactoryAndLeavesOnlyPlaceholders) {
    FactoryWith fixture({record("t.A", "A")});
    fixture.addFactory("second", {record("t.B", "B")});
    RecordingListener listener;
    fixture.factory.addListener(&listener);

    fixture.factory.clear();

    // Each factory is released and then destroyed before the next is touched, in registration
    // order.
    EXPECT_EQ(fixture.log, (std::vector<std::string>{"release first", "destroy first", "release second",
                                                     "destroy second"}));
    EXPECT_EQ(fixture.factory.factoryCount(), 0u);
    EXPECT_TRUE(fixture.factory.allRecords().empty());
    CatalogRecord found;
    EXPECT_FALSE(fixture.factory.recordFor("t.A", found));
    // Ids whose records were cleared are answered with placeholders.
    for (const char* typeId : {"t.A", "t.B"}) {
        EXPECT_NE(dynamic_cast<UnknownGizmol*>(fixture.factory.createGizmol(typeId, "").get()), nullptr);
    }
    // The listeners stay.
    fixture.factory.removeEntry(record("t.A", "A"));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"-t.A|A"}));
}

// -------------------------------------------------------------------------
// The program's factory

TEST(FactoryTest, StartupFactoryOffersTheBuiltinModulesFirst) {
    // The default constructor sets up the program's start-up factories, unlike FactorySet::Empty.
    Factory factory;
    ASSERT_GE(factory.factoryCount(), 1u);
    EXPECT_NE(dynamic_cast<BasicGizmolsFactory*>(factory.factoryAt(0)), nullptr);
    std::size_t wired = 0;
    for (const BuiltinModuleRow& row : builtinModuleTable()) {
        CatalogRecord found;
        // A table row is offered exactly when it has a make function.
        EXPECT_EQ(factory.recordFor(row.typeId, found), row.make != nullptr) << row.typeId;
        if (row.make) ++wired;
    }
    // The catalog holds one record per row with a make function and no other records.
    EXPECT_EQ(factory.allRecords().size(), wired);
    factory.clear();
    EXPECT_TRUE(factory.allRecords().empty());
}

TEST(FactoryTest, BuiltinModulesAreNamedPerTypeThroughTheFactory) {
    Factory factory;
    // The made modules are kept alive in this vector until the test ends.
    std::vector<std::unique_ptr<Gizmol>> made;
    // Names are numbered per type: three Gain modules take 0, 1 and 2, and the first Pan module
    // takes 0.
    const char* const asked[] = {"com.sarnox.Gain", "com.sarnox.Gain", "com.sarnox.Gain", "com.sarnox.Pan"};
    const char* const names[] = {"Gain_0", "Gain_1", "Gain_2", "Pan_0"};
    for (std::size_t i = 0; i < std::size(asked); ++i) {
        made.push_back(factory.createGizmol(asked[i], ""));
        ASSERT_NE(made.back(), nullptr);
        EXPECT_EQ(made.back()->getType(), asked[i]);
        EXPECT_EQ(made.back()->getName(), names[i]);
    }
    // Letter case counts: no record carries this id.
    std::unique_ptr<Gizmol> placeholder = factory.createGizmol("com.sarnox.gain", "");
    ASSERT_NE(dynamic_cast<UnknownGizmol*>(placeholder.get()), nullptr);
    EXPECT_EQ(static_cast<UnknownGizmol&>(*placeholder).getOriginalType(), "com.sarnox.gain");
    // The placeholder did not move the Gain numbering, so the next Gain module is Gain_3.
    EXPECT_EQ(factory.createGizmol("com.sarnox.Gain", "")->getName(), "Gain_3");
}

}  // namespace
}  // namespace sarnox
