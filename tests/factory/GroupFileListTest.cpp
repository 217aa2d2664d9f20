// Tests of the list of group files with their time stamps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "factory/GroupFileList.h"
#include "factory/GroupFolder.h"
#include "support/TempDir.h"
#include "factory/GroupLibraryFixture.h"

namespace sarnox {
namespace {

// Each case feeds one line to parseFileListLine and checks its result. The size and the time are
// the text after the last two commas, so a path may hold commas of its own: "/base/groups/Pads,
// warm, soft/Pad,2.ggrp,0,5" gives size "0", time "5" and the rest as the path. A line is refused
// when it has fewer than two commas, an empty field, a space inside a number or a minus sign, and
// when the line is empty.
TEST(GroupFileListTest, ALineIsSplitAtItsLastTwoCommasAndMalformedLinesAreSkipped) {
    struct Case {
        const char* line;
        bool read;
        const char* path;
        const char* size;
        const char* modified;
    };
    const std::vector<Case> cases = {
        {"/base/groups/Pad.ggrp,1234,1700000000", true, "/base/groups/Pad.ggrp", "1234", "1700000000"},
        {"/base/groups/Pads, warm, soft/Pad,2.ggrp,0,5", true, "/base/groups/Pads, warm, soft/Pad,2.ggrp", "0", "5"},
        {"no commas", false, "", "", ""},
        {"/one/comma.ggrp,12", false, "", "", ""},
        {",12,34", false, "", "", ""},
        {"/p.ggrp,,34", false, "", "", ""},
        {"/p.ggrp,12,", false, "", "", ""},
        {"/p.ggrp,12 ,34", false, "", "", ""},
        {"/p.ggrp,-1,34", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // The path and stamp start as sentinels, so a refused line can be seen to have left the
        // path untouched.
        std::string path = "kept";
        FileStamp stamp{"s", "m"};
        EXPECT_EQ(parseFileListLine(c.line, path, stamp), c.read) << c.line;
        if (c.read) {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(stamp.size, c.size);
            EXPECT_EQ(stamp.modified, c.modified);
        } else {
            EXPECT_EQ(path, "kept") << c.line;
        }
    }
}

TEST(GroupFileListTest, TheListRoundTripsInPathOrderAndALaterLineWins) {
    const FileStamps stamps = {
        {"/g/b, with comma.ggrp", {"20", "200"}},
        {"/g/a.ggrp", {"10", "100"}},
    };
    // The map is given with "b" first, yet the text lists "a" first: lines come out in path order,
    // each ending with "\n".
    const std::string text = fileListText(stamps);
    EXPECT_EQ(text, "/g/a.ggrp,10,100\n/g/b, with comma.ggrp,20,200\n");
    EXPECT_EQ(parseFileList(text), stamps);

    // The first line ends in "\r\n", a line without commas sits in the middle and the last line
    // has no line end. The repeated "/g/a.ggrp" replaces the earlier entry, which leaves two
    // entries.
    const FileStamps read = parseFileList("/g/a.ggrp,1,1\r\ngarbage\n/g/a.ggrp,2,2\n/g/c.ggrp,3,3");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("/g/a.ggrp"), (FileStamp{"2", "2"}));
    EXPECT_EQ(read.at("/g/c.ggrp"), (FileStamp{"3", "3"}));

    // A path with a line end cannot be held: it gets no line rather than two broken ones.
    EXPECT_EQ(fileListLine("/g/two\nlines.ggrp", {"1", "2"}), "");
    // A single unwritable entry leaves the whole text empty.
    EXPECT_EQ(fileListText({{"/g/two\nlines.ggrp", {"1", "2"}}}), "");
}

TEST(GroupFileListTest, TheStampIsTheSizeAndModificationTimeInDecimal) {
    test::TempDir folder;
    const std::string path = folder.file("g.ggrp");
    test::writeWholeFile(path, "12345");
    // A fixed time makes the expected decimal exact; the size "5" is the five bytes written just
    // before.
    test::setModificationTime(path, 1700000123);
    const auto stamp = readFileStamp(path);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, "5");
    EXPECT_EQ(stamp->modified, "1700000123");
    // A missing file gives an empty result rather than a zero stamp.
    EXPECT_FALSE(readFileStamp(folder.file("missing.ggrp")));
}

TEST(GroupFileListTest, TheFolderIsListedRecursivelySortedWithHiddenFilesAndWithoutLoops) {
    test::TempDir folder;
    const std::string root = folder.path().string();
    // The extension is matched without regard to case ("A.GGRP", "c.Ggrp"), and hidden files and
    // hidden folders are listed. "notes.txt", the ".bak" file and a file named only "ggrp" are
    // left out.
    for (const char* file : {"b.ggrp", "A.GGRP", ".hidden.ggrp", "sub/c.Ggrp", ".hidden folder/d.ggrp",
                             "sub/deeper/e.ggrp", "notes.txt", "sub/f.ggrp.bak", "ggrp"}) {
        test::writeWholeFile(folder.file(file), "x");
    }
    // A folder whose name ends in ".ggrp" must not be listed as a file.
    std::filesystem::create_directories(folder.path() / "folder.ggrp");
    // A FIFO with the extension is also left out of the expected list.
    ASSERT_EQ(::mkfifo(folder.file("pipe.ggrp").c_str(), 0600), 0);
    // Links back up the tree and to a sibling: each folder is walked once.
    std::filesystem::create_directory_symlink("..", folder.path() / "sub" / "up");
    std::filesystem::create_directory_symlink(folder.path() / "sub" / "deeper", folder.path() / "deeper link");
    // A link to a file is listed under the link's own path.
    std::filesystem::create_symlink(folder.path() / "b.ggrp", folder.path() / "sub" / "linked.ggrp");

    // The order is byte order: "." sorts before "A", and "A" sorts before "b".
    const std::vector<std::string> expected = {
        root + "/.hidden folder/d.ggrp", root + "/.hidden.ggrp", root + "/A.GGRP", root + "/b.ggrp",
        root + "/sub/c.Ggrp",            root + "/sub/deeper/e.ggrp", root + "/sub/linked.ggrp",
    };
    EXPECT_EQ(listGroupFiles(root), expected);
    // A trailing slash yields the same paths, with no doubled slash.
    EXPECT_EQ(listGroupFiles(root + "/"), expected);
    EXPECT_TRUE(listGroupFiles(folder.file("missing")).empty());
    // Both a missing folder and an empty path give an empty list.
    EXPECT_TRUE(listGroupFiles("").empty());
}

TEST(GroupFileListTest, TheBaseNameDropsFoldersAndTheLastExtension) {
    // Only the last extension goes: "Warm.pad.ggrp" keeps "Warm.pad".
    EXPECT_EQ(groupFileBaseName("/base/groups/Pads/Warm.pad.ggrp"), "Warm.pad");
    EXPECT_EQ(groupFileBaseName("Pad.GGRP"), "Pad");
    // The dot in the folder "a.b" is not taken for an extension.
    EXPECT_EQ(groupFileBaseName("/a.b/noextension"), "noextension");
    EXPECT_TRUE(hasGroupFileExtension("x.GgRp"));
    EXPECT_FALSE(hasGroupFileExtension("ggrp"));
    // "x.ggrp~" ends in ".ggrp~", so it does not count.
    EXPECT_FALSE(hasGroupFileExtension("x.ggrp~"));
}

}  // namespace
}  // namespace sarnox
