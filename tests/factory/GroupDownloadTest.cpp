// Tests of group downloads into the groups folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace sarnox
