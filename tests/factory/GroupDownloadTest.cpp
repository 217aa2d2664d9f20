// Tests of group downloads into the groups folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "factory/Factory.h"
#include "factory/FactoryTestModules.h"
#include "factory/GroupDownload.h"
#include "factory/GroupFactory.h"
#include "factory/GroupLibraryFixture.h"
#include "support/HttpTestServer.h"

namespace sarnox {
namespace {

using test::GroupAttributes;

TEST(GroupDownloadNameTest, OnlyAPlainGroupFileNameIsTaken) {
    struct Case {
        const char* url;
        const char* name;
    };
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
    EXPECT_EQ(catalogFolderUrl("http://example.org/gizmol", 0, 5701), "http://example.org/gizmol/catalog/0.5701/");
    EXPECT_EQ(catalogFolderUrl("http://example.org/", 0, 5701), "http://example.org/catalog/0.5701/");
    EXPECT_EQ(catalogFolderUrl("", 0, 5701), "catalog/0.5701/");

    const std::string folder = "http://example.org/catalog/0.5701/";
    struct Case {
        const char* url;
        const char* resolved;  // empty: refused
    };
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
        if (!server_.running()) GTEST_SKIP() << server_.error();
    }
    test::HttpTestServer server_;
};

TEST_F(GroupDownloadTest, ADownloadedGroupIsStoredInTheGroupsFolderAndOffered) {
    GroupFactory library(base());
    const std::string text = test::groupFileText({"Bells", "com.example.bells", "me", "1.2", ""});
    server_.addFile("Bells.ggrp", text);

    CatalogEntry entry;
    downloadIntoLibrary(library, server_.url("/redirect-to/Bells.ggrp"), entry);
    const std::string path = groupPath("Bells.ggrp");
    EXPECT_EQ(test::readWholeFile(path), text);
    EXPECT_EQ(entry.typeId(), "com.example.bells");
    EXPECT_EQ(entry.url(), path);
    ASSERT_EQ(library.catalogEntries().size(), 1u);
    EXPECT_EQ(library.catalogEntries()[0], entry);
    EXPECT_EQ(library.catalog().size(), 1u);
}

TEST_F(GroupDownloadTest, AFailedDownloadLeavesTheGroupsFolderAsItWas) {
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
        EXPECT_EQ(test::readWholeFile(path), installed) << c.url;
        EXPECT_TRUE(library.catalogEntries().empty()) << c.url;
    }
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(groups())) names.push_back(item.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Pad.ggrp"});
}

/// A library registered with a Factory after a factory that offers "test.builtin".
class GroupDownloadIntoFactoryTest : public GroupDownloadTest {
protected:
    GroupFactory& makeFactory() {
        auto builtin = std::make_unique<test::ScriptedFactory>("builtin");
        builtin->records = {CatalogRecord("test.builtin", "Builtin", "Test\tBuiltin")};
        factory_.registerFactory(std::move(builtin));
        auto library = std::make_unique<GroupFactory>(base());
        GroupFactory* held = library.get();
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
        EXPECT_EQ(test::readWholeFile(path), installed) << c.url;
        ASSERT_EQ(library.catalogEntries().size(), 1u) << c.url;
        EXPECT_EQ(library.catalogEntries()[0], before);
    }
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(groups())) names.push_back(item.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Pad.ggrp"});
    CatalogRecord record;
    ASSERT_TRUE(factory_.recordFor("test.builtin", record));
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
    EXPECT_EQ(major * 100 + minor, 103u);
    CatalogRecord record;
    ASSERT_TRUE(factory_.recordFor("com.example.pad", record));
    EXPECT_EQ(factory_.ownerOf(record), &library);
}

}  // namespace
}  // namespace sarnox
