// Tests of the groups library: folder scan, caches and records.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "factory/Catalog.h"
#include "factory/Factory.h"
#include "factory/FactoryTestModules.h"
#include "factory/GroupFactory.h"
#include "factory/GroupFileList.h"
#include "factory/GroupLibraryFixture.h"
#include "factory/GroupsCache.h"

namespace sarnox {
namespace {

using test::GroupAttributes;

// Builds the entry a group file is expected to yield, with two empty fields after the type and a
// fixed trailing 1, 0. Version 1.0 matches a file that declares no version.
CatalogEntry libraryEntry(const std::string& name, const std::string& type, const std::string& url,
                          const std::string& displayPath, unsigned major = 1, unsigned minor = 0,
                          const std::string& author = std::string()) {
    return CatalogEntry(name, type, "", "", author, url, displayPath, major, minor, 1, 0);
}

// Flattens each record to "type|name|path|kind" so whole catalogs compare in one line; display
// paths keep their real tab characters here.
std::vector<std::string> recordTexts(const std::vector<CatalogRecord>& records) {
    std::vector<std::string> texts;
    for (const CatalogRecord& record : records) {
        texts.push_back(record.typeId + "|" + record.displayName + "|" + record.displayPath +
                        (record.isGroup ? "|group" : "|module"));
    }
    return texts;
}

class GroupFactoryTest : public test::GroupLibraryTest {
protected:
    // Builds the expected file-list line with the same stamp and line helpers the library uses. A
    // missing stamp yields a visible marker instead of dereferencing an empty optional.
    std::string stampLine(const std::string& path) const {
        const auto stamp = readFileStamp(path);
        return stamp ? fileListLine(path, *stamp) : std::string("(no stamp) " + path);
    }

    // gtest evaluates the streamed text only when the expectation fails, so front() is read only
    // when there is at least one message.
    void expectNothingShown() {
        EXPECT_TRUE(notifier_.messages.empty()) << notifier_.messages.front().title << ": "
                                                << notifier_.messages.front().text;
        EXPECT_TRUE(notifier_.progressTitles.empty());
    }

    // Clears all three notifier records, so later checks see only what the next start or call
    // shows.
    void forgetShown() {
        notifier_.messages.clear();
        notifier_.progressTitles.clear();
        notifier_.progressValues.clear();
    }
};

TEST_F(GroupFactoryTest, TheFirstStartParsesTheFolderAndWritesBothCaches) {
    const std::string pad =
        addGroup("Pad.ggrp", {"Warm Pad", "com.example.pad", "O'Brien &amp; co", "1.10", "Synths\\tPads"}, 1700000001);
    // An empty attribute set makes the library derive the name "Bass" from the file name and the
    // type "com.sarnox.groups.Bass"; the subfolder does not enter either.
    const std::string bass = addGroup("sub/Bass.ggrp", {}, 1700000002);

    GroupFactory library;  // the base directory comes from "/base_dir"

    EXPECT_EQ(library.groupsFolder(), groups());
    EXPECT_EQ(library.groupsCachePath(), groupsCache());
    EXPECT_EQ(library.fileListPath(), fileList());
    const std::vector<CatalogEntry> expected = {
        libraryEntry("Warm Pad", "com.example.pad", pad, "Synths\\tPads", 1, 10, "O'Brien & co"),
        libraryEntry("Bass", "com.sarnox.groups.Bass", bass, "", 1, 0),
    };
    EXPECT_EQ(library.catalogEntries(), expected);

    // Records turn the entry's "\\t" into a real tab; Bass, which has no display path, is filed as
    // "Groups" then its name.
    EXPECT_EQ(recordTexts(library.catalog()),
              (std::vector<std::string>{"com.example.pad|Warm Pad|Synths\tPads|group",
                                        "com.sarnox.groups.Bass|Bass|Groups\tBass|group"}));
    EXPECT_EQ(library.fileOf(library.catalog()[0]), pad);

    EXPECT_EQ(test::readWholeFile(groupsCache()), catalogText(expected));
    // The file list holds one stamp line per parsed file, in the same order as the entries.
    EXPECT_EQ(test::readWholeFile(fileList()), stampLine(pad) + stampLine(bass));

    EXPECT_EQ(notifier_.progressTitles, std::vector<std::string>{"Updating groups cache"});
    // One progress bar, run from 0 to 1, and one information message giving the number of files
    // parsed.
    EXPECT_EQ(notifier_.progressValues, (std::vector<int>{0, 1}));
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(notifier_.messages[0].title, "Sarnox Gizmol");
    EXPECT_EQ(notifier_.messages[0].text, "2 groups found");
}

TEST_F(GroupFactoryTest, AMissingGroupsFolderIsMadeAndAnEmptyLibraryStartsEmpty) {
    ASSERT_FALSE(std::filesystem::exists(groups()));
    GroupFactory library;
    EXPECT_TRUE(std::filesystem::is_directory(groups()));
    EXPECT_TRUE(library.catalogEntries().empty());
    EXPECT_TRUE(library.catalog().empty());
    // An empty library still writes both caches: a catalog with no entries and an empty file list.
    EXPECT_EQ(test::readWholeFile(groupsCache()), catalogText({}));
    EXPECT_EQ(test::readWholeFile(fileList()), "");
}

TEST_F(GroupFactoryTest, ASecondStartOpensNoUnchangedFile) {
    const std::string pad = addGroup("Pad.ggrp", {"Warm Pad", "com.example.pad", "", "2.3", ""});
    addGroup("Bass.ggrp", {"Bass", "com.example.bass", "", "", ""});
    std::vector<CatalogEntry> first;
    {
        GroupFactory library(base());
        first = library.catalogEntries();
    }
    const std::string cacheBefore = test::readWholeFile(groupsCache());
    const std::string listBefore = test::readWholeFile(fileList());

    // Same size, same time, contents that would not parse: a file that is
    // opened shows "Unable to parse group file".
    const time_t modified = test::modificationTime(pad);
    test::writeWholeFile(pad, std::string(std::filesystem::file_size(pad), 'x'));
    test::setModificationTime(pad, modified);
    forgetShown();

    GroupFactory library(base());
    expectNothingShown();
    EXPECT_EQ(library.catalogEntries(), first);
    EXPECT_EQ(library.catalog().size(), 2u);
    // Nothing was re-read, so neither cache is rewritten: both stay byte for byte as before.
    EXPECT_EQ(test::readWholeFile(groupsCache()), cacheBefore);
    EXPECT_EQ(test::readWholeFile(fileList()), listBefore);
}

TEST_F(GroupFactoryTest, TouchedFilesAreReadAgainAndDeletedOnesDropped) {
    const std::string pad = addGroup("Pad.ggrp", {"Warm Pad", "com.example.pad", "", "", ""}, 1000);
    const std::string bass = addGroup("Bass.ggrp", {"Bass", "com.example.bass", "", "", ""}, 1000);
    const std::string lead = addGroup("Lead.ggrp", {"Lead", "com.example.lead", "", "", ""}, 1000);
    { GroupFactory library(base()); }
    forgetShown();

    // Touched: same size, new time. Deleted: Bass. New: Arp.
    test::writeWholeFile(pad, test::groupFileText({"Cold Pad", "com.example.pad", "", "", ""}));
    test::setModificationTime(pad, 2000);
    std::filesystem::remove(bass);
    // Arp gets the same time as the others; it is parsed only because the file list has no line
    // for it.
    const std::string arp = addGroup("Arp.ggrp", {"Arp", "com.example.arp", "", "", ""}, 1000);

    GroupFactory library(base());
    // Unchanged Lead, kept from the cache, comes first, followed by the two files parsed at this
    // start. The count "2 groups found" covers just Arp and Pad, not the whole catalog.
    const std::vector<CatalogEntry> expected = {
        libraryEntry("Lead", "com.example.lead", lead, ""),
        libraryEntry("Arp", "com.example.arp", arp, ""),
        libraryEntry("Cold Pad", "com.example.pad", pad, ""),
    };
    EXPECT_EQ(library.catalogEntries(), expected);
    EXPECT_EQ(notifier_.progressTitles, std::vector<std::string>{"Updating groups cache"});
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].text, "2 groups found");
    EXPECT_EQ(test::readWholeFile(groupsCache()), catalogText(expected));
    // The rewritten file list is in file-name order (arp, lead, pad), unlike the entries.
    EXPECT_EQ(test::readWholeFile(fileList()), stampLine(arp) + stampLine(lead) + stampLine(pad));

    // And the next start finds nothing to do.
    forgetShown();
    GroupFactory again(base());
    expectNothingShown();
    EXPECT_EQ(again.catalogEntries(), expected);
}

TEST_F(GroupFactoryTest, ABrokenGroupFileIsReportedAndSkipped) {
    const std::string good = addGroup("Good.ggrp", {"Good", "com.example.good", "", "", ""});
    const std::string broken = groupPath("Broken.ggrp");
    test::writeWholeFile(broken, "<?xml version=\"1.0\"?>\n<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
                                 "<BoardLayout>\n\t<GizmolGroup id=\"UID_1\"");
    // Valid against the DTD, but without a group: passed over silently.
    test::writeWholeFile(groupPath("NoGroup.ggrp"),
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE MediaPool SYSTEM \"Gizmol.dtd\">\n<MediaPool/>\n");

    GroupFactory library(base());
    EXPECT_EQ(library.catalogEntries(), std::vector<CatalogEntry>{libraryEntry("Good", "com.example.good", good, "")});
    ASSERT_EQ(notifier_.messages.size(), 2u);
    EXPECT_EQ(notifier_.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notifier_.messages[0].title, "Unable to parse group file");
    EXPECT_EQ(notifier_.messages[0].text.rfind("Unable to parse " + broken + "\n", 0), 0u)
        << notifier_.messages[0].text;
    EXPECT_GT(notifier_.messages[0].text.size(), ("Unable to parse " + broken + "\n").size());
    // Only Good counts as found; the broken file counts for nothing.
    EXPECT_EQ(notifier_.messages[1].text, "1 groups found");

    // The full parse stamped it: later starts pass it over until it changes.
    forgetShown();
    { GroupFactory again(base()); }
    expectNothingShown();

    // Changed and still broken: reported at every start, since it gets no stamp.
    test::setModificationTime(broken, 5000);
    for (int start = 0; start < 2; ++start) {
        forgetShown();
        GroupFactory again(base());
        ASSERT_EQ(notifier_.messages.size(), 2u);
        EXPECT_EQ(notifier_.messages[0].title, "Unable to parse group file");
        EXPECT_EQ(notifier_.messages[1].text, "0 groups found");
        EXPECT_EQ(again.catalogEntries().size(), 1u);
    }
}

TEST_F(GroupFactoryTest, AGroupsCacheThatDoesNotReadGivesAFullParse) {
    addGroup("Pad.ggrp", {"Pad", "com.example.pad", "", "", ""});
    addGroup("Bass.ggrp", {"Bass", "com.example.bass", "", "", ""});
    std::vector<CatalogEntry> first;
    {
        GroupFactory library(base());
        first = library.catalogEntries();
    }
    // A cut-off catalog cannot be read, so the library reports it and falls back to a full parse
    // of the folder, which then rewrites the cache.
    test::writeWholeFile(groupsCache(), "<Catalog");
    forgetShown();

    GroupFactory library(base());
    EXPECT_EQ(library.catalogEntries(), first);
    ASSERT_EQ(notifier_.messages.size(), 2u);
    EXPECT_EQ(notifier_.messages[0].title, "Unable to parse catalog file");
    EXPECT_EQ(notifier_.messages[1].text, "2 groups found");
    EXPECT_EQ(test::readWholeFile(groupsCache()), catalogText(first));
}

TEST_F(GroupFactoryTest, AFileReadAnewReplacesTheEntryTheCacheStillHolds) {
    const std::string pad = addGroup("Pad.ggrp", {"Pad", "com.example.pad", "", "", ""});
    { GroupFactory library(base()); }
    // The file list lost the line (an older program, a hand edit): the file is new to it.
    test::writeWholeFile(fileList(), "");
    forgetShown();

    GroupFactory library(base());
    EXPECT_EQ(notifier_.progressTitles, std::vector<std::string>{"Updating groups cache"});
    // Pad was parsed again, yet the catalog holds one entry: the new entry replaced the cached one
    // with the same url rather than being added next to it.
    EXPECT_EQ(library.catalogEntries(), std::vector<CatalogEntry>{libraryEntry("Pad", "com.example.pad", pad, "")});
    EXPECT_EQ(test::readWholeFile(fileList()), stampLine(pad));
}

TEST_F(GroupFactoryTest, RecordsFollowTheEntriesTypesAndDisplayPaths) {
    // An empty type becomes "group.unknown.<name>" and an empty display path "Groups" plus the
    // name; "\\t" in a given path becomes a tab.
    EXPECT_EQ(recordTexts({groupRecord(libraryEntry("Pad", "", "/g/p.ggrp", ""))}),
              std::vector<std::string>{"group.unknown.Pad|Pad|Groups\tPad|group"});
    EXPECT_EQ(recordTexts({groupRecord(libraryEntry("Pad", "t", "/g/p.ggrp", "A\\tB\\tPad"))}),
              std::vector<std::string>{"t|Pad|A\tB\tPad|group"});

    // Two files of one type and display path: one record, the later file's.
    addGroup("a.ggrp", {"First", "com.example.same", "", "", "Shared"});
    const std::string second = addGroup("b.ggrp", {"Second", "com.example.same", "", "", "Shared"});
    const std::string third = addGroup("c.ggrp", {"Third", "com.example.same", "", "", "Other"});
    GroupFactory library(base());
    EXPECT_EQ(library.catalogEntries().size(), 3u);
    // The first two files share a type and a display path, so they give a single record, and it
    // comes from the later file, b.ggrp. All three entries are still kept.
    EXPECT_EQ(recordTexts(library.catalog()),
              (std::vector<std::string>{"com.example.same|Third|Other|group", "com.example.same|Second|Shared|group"}));
    EXPECT_EQ(library.fileOf(library.catalog()[0]), third);
    EXPECT_EQ(library.fileOf(library.catalog()[1]), second);

    // An entry without a type (a hand-made cache) is offered as "group.unknown.<name>".
    std::vector<CatalogEntry> edited = library.catalogEntries();
    edited[0] = libraryEntry("Hand made", "", edited[0].url(), "");
    writeCatalog(edited, groupsCache());
    forgetShown();
    GroupFactory reread(base());
    expectNothingShown();
    EXPECT_EQ(reread.catalog().back().typeId, "group.unknown.Hand made");
}

TEST_F(GroupFactoryTest, VersionsAndNamesAreReadAsWritten) {
    struct Case {
        const char* version;
        unsigned major;
        unsigned minor;
    };
    // Whatever digits lead each part are read and the rest is dropped: "" gives 1.0, "7" gives
    // 7.0, "2.x" gives 2.0, and "abc" gives 0.0.
    const std::vector<Case> cases = {{"", 1, 0}, {"1.10", 1, 10}, {"7", 7, 0}, {"2.x", 2, 0}, {"abc", 0, 0}};
    for (const Case& c : cases) {
        const std::string path = addGroup("v.ggrp", {"", "", "", c.version, ""});
        const auto entry = readGroupFileEntry(path, base() + "/layouts");
        ASSERT_TRUE(entry) << c.version;
        // Preset to 99, so a version() that left its outputs untouched would fail every case.
        unsigned major = 99;
        unsigned minor = 99;
        entry->version(major, minor);
        EXPECT_EQ(major, c.major) << c.version;
        EXPECT_EQ(minor, c.minor) << c.version;
        // An empty name and an empty type fall back to the file stem, "v".
        EXPECT_EQ(entry->name(), "v");
        EXPECT_EQ(entry->typeId(), "com.sarnox.groups.v");
    }
}

TEST_F(GroupFactoryTest, WithoutABaseDirectoryOrGroupsFolderTheLibraryIsEmpty) {
    GroupFactory none("");
    EXPECT_TRUE(none.catalog().empty());
    EXPECT_TRUE(none.groupsFolder().empty());
    EXPECT_TRUE(none.groupsCachePath().empty());

    // A regular file stands where the groups folder should be, so the library stays empty and has
    // no cache path; release then writes no cache and shows nothing.
    test::writeWholeFile(groups(), "a file where the folder should be");
    GroupFactory blocked(base());
    EXPECT_TRUE(blocked.catalog().empty());
    EXPECT_TRUE(blocked.groupsCachePath().empty());
    blocked.release();
    expectNothingShown();
    EXPECT_FALSE(std::filesystem::exists(groupsCache()));
}

class GroupFactoryCatalogTest : public GroupFactoryTest {
protected:
    /// A Factory holding only a library of the test's base directory.
    GroupFactory& makeFactory() {
        // The raw pointer is taken before the move, since the unique_ptr is empty once
        // registerFactory owns the library.
        auto library = std::make_unique<GroupFactory>(base());
        GroupFactory* held = library.get();
        library->attachTo(&factory_);
        factory_.registerFactory(std::move(library));
        factory_.addListener(&listener_);
        forgetShown();
        return *held;
    }

    // An Empty factory set holds no other factories, so every record it reports comes from the
    // library alone.
    Factory factory_{FactorySet::Empty};
    test::RecordingListener listener_;
};

TEST_F(GroupFactoryCatalogTest, AddingAGroupFileReplacesTheEntriesOfItsTypeAndTellsTheFactory) {
    const std::string old = addGroup("Old.ggrp", {"Pad", "com.example.pad", "", "1.0", "Old"});
    addGroup("Bass.ggrp", {"Bass", "com.example.bass", "", "", ""});
    GroupFactory& library = makeFactory();

    const std::string added = groupPath("New.ggrp");
    test::writeWholeFile(added, test::groupFileText({"Pad", "com.example.pad", "me", "1.1", "New"}));
    CatalogEntry entry;
    ASSERT_TRUE(library.addGroupFile(added, entry));
    EXPECT_EQ(entry, libraryEntry("Pad", "com.example.pad", added, "New", 1, 1, "me"));
    EXPECT_EQ(library.catalogEntries(),
              (std::vector<CatalogEntry>{libraryEntry("Bass", "com.example.bass", groupPath("Bass.ggrp"), ""), entry}));
    // The listener first hears the old Pad record withdrawn, then the new one added, each keyed by
    // type and display path.
    EXPECT_EQ(listener_.events, (std::vector<std::string>{"-com.example.pad|Old", "+com.example.pad|New"}));
    CatalogRecord record;
    ASSERT_TRUE(factory_.recordFor("com.example.pad", record));
    EXPECT_EQ(record.displayPath, "New");
    EXPECT_EQ(factory_.allRecords().size(), 2u);
    expectNothingShown();

    // Both caches hold the change at once: a start after a crash finds it.
    EXPECT_EQ(test::readWholeFile(groupsCache()), catalogText(library.catalogEntries()));
    EXPECT_NE(test::readWholeFile(fileList()).find(stampLine(added)), std::string::npos);
    {
        GroupFactory restarted(base());
        // Old.ggrp is still in the folder and unchanged, yet it was replaced: it stays out.
        EXPECT_EQ(restarted.catalogEntries(), library.catalogEntries());
    }
    EXPECT_TRUE(std::filesystem::exists(old));

    // A file that gives no entry changes nothing.
    listener_.events.clear();
    const std::string broken = groupPath("Broken.ggrp");
    test::writeWholeFile(broken, "not a group");
    CatalogEntry untouched = entry;
    // A failed add leaves the out-parameter, the catalog and the listener untouched; only the
    // parse error is shown.
    EXPECT_FALSE(library.addGroupFile(broken, untouched));
    EXPECT_EQ(untouched, entry);
    EXPECT_EQ(library.catalogEntries().size(), 2u);
    EXPECT_TRUE(listener_.events.empty());
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].title, "Unable to parse group file");
}

TEST_F(GroupFactoryCatalogTest, AddingTheSameFileAgainAnnouncesItAgain) {
    const std::string pad = addGroup("Pad.ggrp", {"Pad", "com.example.pad", "", "", ""});
    GroupFactory& library = makeFactory();
    CatalogEntry entry;
    ASSERT_TRUE(library.addGroupFile(pad, entry));
    EXPECT_EQ(library.catalogEntries().size(), 1u);
    // Re-adding a file already in the catalog keeps a single entry; the listener gets a second "+"
    // and no "-" before it.
    EXPECT_EQ(listener_.events, std::vector<std::string>{"+com.example.pad|Groups\tPad"});
}

TEST_F(GroupFactoryCatalogTest, RemovingAGroupFileWithdrawsItsOwnEntryOnly) {
    const std::string first = addGroup("a.ggrp", {"A", "com.example.same", "", "", "A"});
    const std::string second = addGroup("b.ggrp", {"B", "com.example.same", "", "", "B"});
    GroupFactory& library = makeFactory();

    std::filesystem::remove(second);
    library.removeGroupFile(second);
    // Only the entry whose url matches is withdrawn; the other file of the same type stays, and
    // the type's record falls back to it.
    EXPECT_EQ(library.catalogEntries(), std::vector<CatalogEntry>{libraryEntry("A", "com.example.same", first, "A")});
    EXPECT_EQ(listener_.events, std::vector<std::string>{"-com.example.same|B"});
    CatalogRecord record;
    ASSERT_TRUE(factory_.recordFor("com.example.same", record));
    EXPECT_EQ(record.displayPath, "A");
    EXPECT_EQ(test::readWholeFile(groupsCache()), catalogText(library.catalogEntries()));
    EXPECT_EQ(test::readWholeFile(fileList()), stampLine(first));

    // A path the library does not hold changes nothing.
    listener_.events.clear();
    // Removing a path that no entry holds leaves the catalog and the listener as they were.
    library.removeGroupFile(groupPath("unknown.ggrp"));
    EXPECT_EQ(library.catalogEntries().size(), 1u);
    EXPECT_TRUE(listener_.events.empty());
}

TEST_F(GroupFactoryTest, TheLibraryIsTheLastStartUpFactoryAndGoesWithTheFactory) {
    addGroup("Pad.ggrp", {"Pad", "com.example.pad", "", "", ""});
    {
        Factory factory;
        GroupFactory* library = GroupFactory::existingInstance();
        ASSERT_NE(library, nullptr);
        // A default Factory registers at least one other factory before the library, and the
        // library is always the last one registered.
        ASSERT_GE(factory.factoryCount(), 2u);
        EXPECT_EQ(factory.factoryAt(factory.factoryCount() - 1), library);
        EXPECT_EQ(library->attachedFactory(), &factory);
        CatalogRecord record;
        EXPECT_TRUE(factory.recordFor("com.example.pad", record));
        EXPECT_TRUE(record.isGroup);

        // A second Factory alive at once gets a library of its own.
        {
            // A second Factory makes its own library, while existingInstance() keeps pointing to
            // the first.
            Factory second;
            EXPECT_NE(second.factoryAt(second.factoryCount() - 1), library);
            EXPECT_EQ(GroupFactory::existingInstance(), library);
        }

        // The cache is deleted first, so its reappearance proves that clearing the Factory
        // released the library and wrote the cache from its entries.
        std::filesystem::remove(groupsCache());
        factory.clear();
        EXPECT_EQ(GroupFactory::existingInstance(), nullptr);
        // Released: "groups.cache" written from the entries.
        EXPECT_TRUE(std::filesystem::exists(groupsCache()));
    }
    // A new Factory makes a new library.
    Factory again;
    // After the release, existingInstance() is filled again only by a newly made Factory.
    EXPECT_NE(GroupFactory::existingInstance(), nullptr);
}

}  // namespace
}  // namespace sarnox
