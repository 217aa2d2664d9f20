// Tests of group downloads into the groups folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "factory/Factory.h"
#include "factory/FactoryTestModules.h"
#include "factory/GroupDownload.h"
#include "factory/GroupFactory.h"
#include "factory/GroupLibraryFixture.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

using test::GroupAttributes;

/// The names in a folder, sorted (hidden ones included).
std::vector<std::string> downloadFolderNames(const std::string& folder) {
    // Hidden names are collected too, so leftover temporary files in the folder would show up in
    // the comparison.
    std::vector<std::string> names;
    // directory_iterator yields entries in no set order, hence the sort below.
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Only the last path segment is taken, with query and fragment dropped and percent escapes kept;
// the extension check ignores case.
TEST(GroupDownloadNameTest, OnlyAPlainGroupFileNameIsTaken) {
    struct Case {
        const char* url;
        const char* name;
    };
    // Refused names include ones taken from a query, "..", empty and hidden names, a wrong
    // extension, backslashes and a line break; a bare file name is taken as it is.
    const std::vector<Case> cases = {
        {"http://host/catalog/0.57/Pad.ggrp", "Pad.ggrp"},
        {"http://host/g/Warm%20Pad.GGRP?version=2#top", "Warm%20Pad.GGRP"},
        {"http://host/dl?file=../../.bashrc", ""},
        {"http://host/g/..", ""},
        {"http://host/g/", ""},
        {"http://host/g/.hidden.ggrp", ""},
        {"http://host/g/tool.so", ""},
        {"http://host/g/a\\..\\b.ggrp", ""},
        {"http://host/g/line\nbreak.ggrp", ""},
        {"Pad.ggrp", "Pad.ggrp"},
    };
    for (const Case& c : cases) EXPECT_EQ(groupDownloadFileName(c.url), c.name) << c.url;
}

TEST(GroupDownloadUrlTest, EntryAddressesResolveAgainstTheCatalogFolderAndOnlyHttpIsFetched) {
    // The two numbers are joined by a dot under "catalog/"; a trailing slash on the base does not
    // double the separator, and an empty base gives a relative folder.
    EXPECT_EQ(catalogFolderUrl("http://example.org/gizmol", 0, 5701), "http://example.org/gizmol/catalog/0.5701/");
    EXPECT_EQ(catalogFolderUrl("http://example.org/", 0, 5701), "http://example.org/catalog/0.5701/");
    EXPECT_EQ(catalogFolderUrl("", 0, 5701), "catalog/0.5701/");

    const std::string folder = "http://example.org/catalog/0.5701/";
    struct Case {
        const char* url;
        const char* resolved;  // empty: refused
    };
    // Relative addresses resolve under the folder even when their query holds another URL;
    // absolute ones are taken only for http or https, in any letter case.
    const std::vector<Case> cases = {
        {"Pad.ggrp", "http://example.org/catalog/0.5701/Pad.ggrp"},
        {"sub/Pad.ggrp", "http://example.org/catalog/0.5701/sub/Pad.ggrp"},
        {"Pad.ggrp?from=http://other.org/", "http://example.org/catalog/0.5701/Pad.ggrp?from=http://other.org/"},
        {"http://mirror.org/Pad.ggrp", "http://mirror.org/Pad.ggrp"},
        {"HTTPS://mirror.org/Pad.ggrp", "HTTPS://mirror.org/Pad.ggrp"},
        {"ftp://mirror.org/Pad.ggrp", ""},
        {"file:///etc/Pad.ggrp", ""},
        {"FILE:/etc/Pad.ggrp", ""},
        {"javascript:alert(1)//Pad.ggrp", ""},
        {"//mirror.org/Pad.ggrp", ""},
        {"http:Pad.ggrp", ""},
    };
    for (const Case& c : cases) {
        // A refused address passes either by returning an empty string or by throwing
        // GroupDownloadError, and a thrown error has to mention http.
        try {
            EXPECT_EQ(resolveGroupUrl(c.url, folder), c.resolved) << c.url;
        } catch (const GroupDownloadError& error) {
            EXPECT_STREQ(c.resolved, "") << c.url << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("http"), std::string::npos);
        }
    }
}

class GroupDownloadTest : public test::GroupLibraryTest {
protected:
    void SetUp() override {
        // Tests of this fixture are skipped, with the server's own error text, when the local HTTP
        // server could not start.
        if (!server_.running()) GTEST_SKIP() << server_.error();
    }
    test::HttpTestServer server_;
};

TEST_F(GroupDownloadTest, ADownloadedGroupIsStoredInTheGroupsFolderAndOffered) {
    // The library is built from the base folder before any group is added.
    GroupFactory library(base());
    const std::string text = test::groupFileText({"Bells", "com.example.bells", "me", "1.2", ""});
    server_.addFile("Bells.ggrp", text);

    CatalogEntry entry;
    // The address redirects, and the file is still stored as Bells.ggrp in the groups folder.
    downloadIntoLibrary(library, server_.url("/redirect-to/Bells.ggrp"), entry);
    const std::string path = groupPath("Bells.ggrp");
    EXPECT_EQ(test::readWholeFile(path), text);
    EXPECT_EQ(entry.typeId(), "com.example.bells");
    // The entry points at the stored local file, not at the download address.
    EXPECT_EQ(entry.url(), path);
    ASSERT_EQ(library.catalogEntries().size(), 1u);
    EXPECT_EQ(library.catalogEntries()[0], entry);
    EXPECT_EQ(library.catalog().size(), 1u);
}

TEST_F(GroupDownloadTest, AFailedDownloadLeavesTheGroupsFolderAsItWas) {
    // The library scans before Pad.ggrp is written, so its catalog starts empty and any entry
    // afterwards would have come from a download.
    GroupFactory library(base());
    const std::string installed = test::groupFileText({"Pad", "com.example.pad", "", "1.0", ""});
    const std::string path = groupPath("Pad.ggrp");
    test::writeWholeFile(path, installed);
    server_.addFile("NotAGroup.ggrp", "<html><body>Moved</body></html>");
    server_.addFile("Catalog.ggrp",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE MediaPool SYSTEM \"Gizmol.dtd\">\n<MediaPool/>\n");

    struct Case {
        std::string url;
        bool transferFails;
        std::string reason;
    };
    // Failures in the transfer are expected as FetchError and failures in the content as
    // GroupDownloadError; each error text has to contain the listed reason.
    const std::vector<Case> cases = {
        {server_.url("/Pad.ggrp"), true, "404"},
        {server_.url("/error-page/Pad.ggrp"), true, "500"},
        {test::HttpTestServer::closedPortUrl("/Pad.ggrp"), true, "Could not connect to host"},
        {server_.url("/empty?name=Pad.ggrp"), false, "does not name a group file"},
        {server_.url("/NotAGroup.ggrp"), false, "not a group file"},
        {server_.url("/Catalog.ggrp"), false, "holds no group"},
        {"file:///etc/Pad.ggrp", true, "http"},
    };
    for (const Case& c : cases) {
        CatalogEntry entry;
        try {
            downloadIntoLibrary(library, c.url, entry);
            ADD_FAILURE() << c.url << " was taken";
        } catch (const FetchError& error) {
            EXPECT_TRUE(c.transferFails) << c.url << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        } catch (const GroupDownloadError& error) {
            EXPECT_FALSE(c.transferFails) << c.url << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        // After every failure the installed file keeps its bytes and the catalog stays empty.
        EXPECT_EQ(test::readWholeFile(path), installed) << c.url;
        EXPECT_TRUE(library.catalogEntries().empty()) << c.url;
    }
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(groups())) names.push_back(item.path().filename());
    // Only the installed file is left, so a failed download leaves no partial or temporary file
    // behind.
    EXPECT_EQ(names, std::vector<std::string>{"Pad.ggrp"});
}

TEST_F(GroupDownloadTest, ANewGroupTakesAFreeNameBesideAFileOrLinkOfItsNameAndWritesThroughNoLink) {
    // The user's own group, a link to a group kept elsewhere and a link to a file not made yet.
    const std::string mine = addGroup("Drums.ggrp", {"My drums", "user.mydrums", "me", "1.0", ""});
    const std::string mineBytes = test::readWholeFile(mine);
    test::TempDir elsewhere;
    const std::string kept = elsewhere.file("Bells.ggrp");
    test::writeWholeFile(kept, test::groupFileText({"My bells", "user.mybells", "me", "1.0", ""}));
    const std::string keptBytes = test::readWholeFile(kept);
    // A link to a group file kept outside the groups folder.
    std::filesystem::create_symlink(kept, groupPath("Bells.ggrp"));
    const std::string missing = elsewhere.file("Pad.ggrp");
    // A link whose target does not exist still holds its name in the groups folder.
    std::filesystem::create_symlink(missing, groupPath("Pad.ggrp"));
    GroupFactory library(base());
    // Two entries: the user's file and the group reached through the Bells link; the dangling Pad
    // link gives none.
    ASSERT_EQ(library.catalogEntries().size(), 2u);

    struct Case {
        std::string file;  // on the server
        std::string type;
        std::string storedAs;
    };
    // Each new file takes the first free name of the form name-N from 2 upward, so the second
    // Drums download becomes Drums-3 because Drums-2 is already taken.
    const std::vector<Case> cases = {
        {"Drums.ggrp", "com.example.drums", "Drums-2.ggrp"},
        {"more/Drums.ggrp", "com.example.drums2", "Drums-3.ggrp"},
        {"Bells.ggrp", "com.example.bells", "Bells-2.ggrp"},
        {"Pad.ggrp", "com.example.pad", "Pad-2.ggrp"},
    };
    for (const Case& c : cases) {
        const std::string bytes = test::groupFileText({"Remote " + c.file, c.type, "", "1.0", ""});
        server_.addFile(c.file, bytes);
        CatalogEntry entry;
        // The expected type matches the file's type, but no installed group has it, so each
        // download is stored as a new group.
        downloadIntoLibrary(library, server_.url("/" + c.file), entry, FetchOptions(), c.type);
        EXPECT_EQ(entry.typeId(), c.type);
        EXPECT_EQ(entry.url(), groupPath(c.storedAs));
        EXPECT_EQ(test::readWholeFile(groupPath(c.storedAs)), bytes);
    }
    EXPECT_EQ(test::readWholeFile(mine), mineBytes);
    EXPECT_EQ(std::filesystem::read_symlink(groupPath("Bells.ggrp")), kept);
    EXPECT_EQ(test::readWholeFile(kept), keptBytes);
    EXPECT_EQ(std::filesystem::read_symlink(groupPath("Pad.ggrp")), missing);
    // Pad-2.ggrp was written beside the dangling link, and the link's target was never created.
    EXPECT_FALSE(std::filesystem::exists(missing)) << "nothing was made through the link";
    // The folder outside holds only the original Bells file, so nothing was written through the
    // Bells link.
    EXPECT_EQ(downloadFolderNames(elsewhere.path().string()), std::vector<std::string>{"Bells.ggrp"});
    EXPECT_EQ(downloadFolderNames(groups()),
              (std::vector<std::string>{"Bells-2.ggrp", "Bells.ggrp", "Drums-2.ggrp", "Drums-3.ggrp", "Drums.ggrp",
                                        "Pad-2.ggrp", "Pad.ggrp"}));

    // The user's groups are still offered from their own files.
    std::vector<std::string> offered;
    // The catalog has the four new groups plus the user's two, each keeping its own file path.
    for (const CatalogEntry& each : library.catalogEntries()) offered.push_back(each.typeId() + " " + each.url());
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{
                           "com.example.bells " + groupPath("Bells-2.ggrp"),
                           "com.example.drums " + groupPath("Drums-2.ggrp"),
                           "com.example.drums2 " + groupPath("Drums-3.ggrp"),
                           "com.example.pad " + groupPath("Pad-2.ggrp"),
                           "user.mybells " + groupPath("Bells.ggrp"),
                           "user.mydrums " + mine,
                       }));
}

TEST_F(GroupDownloadTest, AnUpgradeReplacesOnlyTheFileOfTheGroupItUpgradesAndNoneBehindALink) {
    // The group to upgrade lies in a folder; a file of the download's name holds another group.
    const std::string warm = addGroup("Pads/Warm.ggrp", {"Warm", "com.example.warm", "", "1.0", ""});
    // This file has the download's name but holds a different group, "user.warm".
    const std::string mine = addGroup("Warm.ggrp", {"My warm", "user.warm", "me", "1.0", ""});
    const std::string mineBytes = test::readWholeFile(mine);
    // Groups kept outside the folder, reached through a link to the file and through a linked folder.
    test::TempDir elsewhere;
    const std::string linkedTarget = elsewhere.file("Linked.ggrp");
    test::writeWholeFile(linkedTarget, test::groupFileText({"Linked", "com.example.linked", "", "1.0", ""}));
    std::filesystem::create_symlink(linkedTarget, groupPath("Linked.ggrp"));
    const std::string deepTarget = elsewhere.file("shared/Deep.ggrp");
    test::writeWholeFile(deepTarget, test::groupFileText({"Deep", "com.example.deep", "", "1.0", ""}));
    // A linked folder puts Deep.ggrp inside the groups folder's tree while the file itself lies
    // outside it.
    std::filesystem::create_directory_symlink(elsewhere.file("shared"), groupPath("Shared"));
    const std::string linkedBytes = test::readWholeFile(linkedTarget);
    const std::string deepBytes = test::readWholeFile(deepTarget);
    GroupFactory library(base());
    // Four entries: Warm in Pads, the user's Warm, the linked file and the file under the linked
    // folder.
    ASSERT_EQ(library.catalogEntries().size(), 4u);

    const std::string newer = test::groupFileText({"Warm", "com.example.warm", "", "2.0", ""});
    server_.addFile("Warm.ggrp", newer);
    CatalogEntry entry;
    // Asked as an upgrade of "com.example.warm", the download replaces Pads/Warm.ggrp, where that
    // group lies, and not the user's Warm.ggrp.
    downloadIntoLibrary(library, server_.url("/Warm.ggrp"), entry, FetchOptions(), "com.example.warm");
    EXPECT_EQ(entry.url(), warm);
    EXPECT_EQ(test::readWholeFile(warm), newer);
    EXPECT_EQ(test::readWholeFile(mine), mineBytes);

    server_.addFile("Linked.ggrp", test::groupFileText({"Linked", "com.example.linked", "", "2.0", ""}));
    server_.addFile("Deep.ggrp", test::groupFileText({"Deep", "com.example.deep", "", "2.0", ""}));
    struct Case {
        std::string file;
        std::string type;
        std::string reason;
    };
    // Upgrading a group reached through a link to its file, or through a linked folder, is refused
    // with the given reason.
    const std::vector<Case> refused = {
        {"Linked.ggrp", "com.example.linked", "symbolic link"},
        {"Deep.ggrp", "com.example.deep", "outside the groups folder"},
    };
    for (const Case& c : refused) {
        CatalogEntry none;
        try {
            downloadIntoLibrary(library, server_.url("/" + c.file), none, FetchOptions(), c.type);
            ADD_FAILURE() << c.file << " was taken";
        } catch (const GroupDownloadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(std::filesystem::read_symlink(groupPath("Linked.ggrp")), linkedTarget);
    EXPECT_EQ(test::readWholeFile(linkedTarget), linkedBytes);
    EXPECT_EQ(std::filesystem::read_symlink(groupPath("Shared")), elsewhere.file("shared"));
    EXPECT_EQ(test::readWholeFile(deepTarget), deepBytes);
    // The groups folder gains no file, and its links still point where they did.
    EXPECT_EQ(downloadFolderNames(groups()),
              (std::vector<std::string>{"Linked.ggrp", "Pads", "Shared", "Warm.ggrp"}));
    EXPECT_EQ(downloadFolderNames(elsewhere.path().string()), (std::vector<std::string>{"Linked.ggrp", "shared"}));
    EXPECT_EQ(downloadFolderNames(elsewhere.file("shared")), std::vector<std::string>{"Deep.ggrp"});
    // Refused upgrades leave the catalog at its four entries.
    EXPECT_EQ(library.catalogEntries().size(), 4u);
}

/// A library registered with a Factory after a factory that offers "test.builtin".
class GroupDownloadIntoFactoryTest : public GroupDownloadTest {
protected:
    GroupFactory& makeFactory() {
        // The scripted factory is registered first, so it sits at index 0 and owns "test.builtin".
        auto builtin = std::make_unique<test::ScriptedFactory>("builtin");
        builtin->records = {CatalogRecord("test.builtin", "Builtin", "Test\tBuiltin")};
        factory_.registerFactory(std::move(builtin));
        auto library = std::make_unique<GroupFactory>(base());
        GroupFactory* held = library.get();
        // The library is attached to the Factory before it is registered, and downloads are then
        // checked against the Factory's records.
        library->attachTo(&factory_);
        factory_.registerFactory(std::move(library));
        return *held;
    }
    Factory factory_{FactorySet::Empty};
};

TEST_F(GroupDownloadIntoFactoryTest, AGroupIsRefusedForAnotherFactorysTypeOrAnotherTypeThanExpected) {
    const std::string installed = test::groupFileText({"Pad", "com.example.pad", "", "1.0", ""});
    const std::string path = addGroup("Pad.ggrp", {"Pad", "com.example.pad", "", "1.0", ""});
    GroupFactory& library = makeFactory();
    ASSERT_EQ(library.catalogEntries().size(), 1u);
    const CatalogEntry before = library.catalogEntries()[0];
    server_.addFile("Pad.ggrp", test::groupFileText({"Pad", "test.builtin", "", "2.0", ""}));
    server_.addFile("Other.ggrp", test::groupFileText({"Other", "com.example.other", "", "2.0", ""}));
    server_.addFile("Taken.ggrp", test::groupFileText({"Taken", "test.builtin", "", "2.0", ""}));

    struct Case {
        std::string url;
        std::string expectedType;
        std::string reason;
    };
    // A download is refused when its type belongs to another factory, even when asked as an
    // upgrade of an installed group, and also when its type differs from the expected one; the
    // error names the offending type.
    const std::vector<Case> cases = {
        {server_.url("/Pad.ggrp"), "", "test.builtin"},
        {server_.url("/Pad.ggrp"), "com.example.pad", "test.builtin"},
        {server_.url("/Taken.ggrp"), "", "test.builtin"},
        {server_.url("/Other.ggrp"), "com.example.pad", "com.example.other"},
    };
    for (const Case& c : cases) {
        CatalogEntry entry;
        try {
            downloadIntoLibrary(library, c.url, entry, FetchOptions(), c.expectedType);
            ADD_FAILURE() << c.url << " was taken";
        } catch (const GroupDownloadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        // The installed Pad file and its catalog entry are unchanged after each refusal.
        EXPECT_EQ(test::readWholeFile(path), installed) << c.url;
        ASSERT_EQ(library.catalogEntries().size(), 1u) << c.url;
        EXPECT_EQ(library.catalogEntries()[0], before);
    }
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(groups())) names.push_back(item.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Pad.ggrp"});
    CatalogRecord record;
    ASSERT_TRUE(factory_.recordFor("test.builtin", record));
    // "test.builtin" is still owned by the factory at index 0.
    EXPECT_EQ(factory_.ownerOf(record), factory_.factoryAt(0));
}

TEST_F(GroupDownloadIntoFactoryTest, AnUpgradeReplacesTheInstalledFileAndTheFactoryOffersIt) {
    const std::string path = addGroup("Pad.ggrp", {"Pad", "com.example.pad", "", "1.0", ""});
    GroupFactory& library = makeFactory();
    const std::string newer = test::groupFileText({"Pad", "com.example.pad", "", "1.3", ""});
    server_.addFile("Pad.ggrp", newer);

    CatalogEntry entry;
    downloadIntoLibrary(library, server_.url("/Pad.ggrp"), entry, FetchOptions(), "com.example.pad");
    EXPECT_EQ(test::readWholeFile(path), newer);
    ASSERT_EQ(library.catalogEntries().size(), 1u);
    unsigned major = 0;
    unsigned minor = 0;
    library.catalogEntries()[0].version(major, minor);
    // Version 1.3 reads as major 1 and minor 3, so 1 * 100 + 3 gives 103.
    EXPECT_EQ(major * 100 + minor, 103u);
    CatalogRecord record;
    ASSERT_TRUE(factory_.recordFor("com.example.pad", record));
    // After the upgrade the Factory's record for the type is owned by the library.
    EXPECT_EQ(factory_.ownerOf(record), &library);
}

TEST_F(GroupDownloadIntoFactoryTest, ADownloadThatUpgradesNoGroupNeverTakesATypeTheLibraryOffers) {
    const std::string mine = addGroup("Drums.ggrp", {"My drums", "user.mydrums", "me", "1.0", ""});
    const std::string mineBytes = test::readWholeFile(mine);
    GroupFactory& library = makeFactory();
    // This file claims "user.mydrums", a type the library already offers from the user's own file.
    server_.addFile("Sneaky.ggrp", test::groupFileText({"Sneaky", "user.mydrums", "", "9.0", ""}));

    // Asked for as a new group (no type, or a type the file does not have) the file stays out.
    struct Case {
        std::string file;
        std::string expectedType;
    };
    // Neither request is an upgrade of "user.mydrums", so both have to be refused with an error
    // naming that type.
    const std::vector<Case> cases = {{"Sneaky.ggrp", ""}, {"Sneaky.ggrp", "com.example.sneaky"}};
    for (const Case& c : cases) {
        CatalogEntry entry;
        try {
            downloadIntoLibrary(library, server_.url("/" + c.file), entry, FetchOptions(), c.expectedType);
            ADD_FAILURE() << c.file << " was taken as " << c.expectedType;
        } catch (const GroupDownloadError& error) {
            EXPECT_NE(std::string(error.what()).find("user.mydrums"), std::string::npos) << error.what();
        }
    }
    ASSERT_EQ(library.catalogEntries().size(), 1u);
    EXPECT_EQ(library.catalogEntries()[0].url(), mine);
    CatalogRecord record;
    ASSERT_TRUE(factory_.recordFor("user.mydrums", record));
    EXPECT_EQ(factory_.ownerOf(record), &library);
    // The record still maps to the user's original file, whose bytes are unchanged.
    EXPECT_EQ(library.fileOf(record), mine);
    EXPECT_EQ(test::readWholeFile(mine), mineBytes);
    EXPECT_EQ(downloadFolderNames(groups()), std::vector<std::string>{"Drums.ggrp"});
}

}  // namespace
}  // namespace sarnox
