// Tests of atomic file saving.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AtomicFileWriter.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps embedded NUL bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Counts entries directly in the folder, which shows whether a temporary file was left beside the
// target.
size_t entryCount(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileWriterTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    test::TempDir folder;
    const std::string path = folder.file("layout.gizmol");
    // The length 13 keeps the embedded NUL, which a plain C string would cut off.
    AtomicFileWriter::writeFile(path, std::string("first\0version", 13));
    EXPECT_EQ(readFile(path), std::string("first\0version", 13));

    // Mode 0640 is set so the check after the commit shows that the replacement took the old
    // file's permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    AtomicFileWriter writer(path);
    writer.write("second ");
    writer.write("version");
    EXPECT_EQ(readFile(path), std::string("first\0version", 13));  // untouched until the commit
    writer.commit();
    EXPECT_EQ(readFile(path), "second version");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entryCount(folder.path()), 1u);  // no temporary file left behind
}

// A writer destroyed without a commit drops its data: the old content stays and the folder again
// holds just the one file.
TEST(AtomicFileWriterTest, AnUnfinishedWriteLeavesTheOldFileAndNoTemporaryFile) {
    test::TempDir folder;
    const std::string path = folder.file("groups.cache");
    AtomicFileWriter::writeFile(path, "old");
    {
        AtomicFileWriter writer(path);
        writer.write("half of the new");
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entryCount(folder.path()), 1u);
}

// Each target fails in its own way; the thrown FileWriteError has the target as path() and quotes
// it in its message, and afterwards the folder holds only the still-empty "a folder" and the
// unchanged "plain".
TEST(AtomicFileWriterTest, FailuresAreReportedWithTheFileNameAndChangeNothing) {
    test::TempDir folder;
    fs::create_directory(folder.path() / "a folder");
    std::ofstream(folder.file("plain")) << "x";
    const std::string targets[] = {
        folder.file("missing/layout.gizmol"),  // folder does not exist
        folder.file("a folder"),               // a folder stands where the file should go
        folder.file("plain/layout.gizmol"),    // a file stands where the folder should be
        folder.file("a folder") + "/",         // no file name at all
    };
    for (const std::string& target : targets) {
        try {
            AtomicFileWriter::writeFile(target, "data");
            ADD_FAILURE() << target << " was written";
        } catch (const FileWriteError& error) {
            EXPECT_EQ(error.path(), target);
            EXPECT_NE(std::string(error.what()).find("\"" + target + "\""), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(fs::is_directory(folder.path() / "a folder"));
    EXPECT_TRUE(fs::is_empty(folder.path() / "a folder"));
    EXPECT_EQ(readFile(folder.file("plain")), "x");
    EXPECT_EQ(entryCount(folder.path()), 2u);
}

// Saving through a link replaces the file the link points to, keeps the link itself, and leaves no
// temporary file in the target's folder.
TEST(AtomicFileWriterTest, WritesThroughASymbolicLink) {
    test::TempDir folder;
    fs::create_directory(folder.path() / "real");
    const std::string real = folder.file("real/default.gizmol");
    AtomicFileWriter::writeFile(real, "old");
    const std::string link = folder.file("link.gizmol");
    fs::create_symlink(real, link);

    AtomicFileWriter::writeFile(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(real), "new");
    EXPECT_EQ(entryCount(folder.path() / "real"), 1u);
}

// The chain runs from outer to inner by an absolute path and from inner to real/saved.gizmol by a
// path relative to inner's folder; the save follows it to its end, keeps both links and creates
// the final file.
TEST(AtomicFileWriterTest, ALinkToNothingYetKeepsItsPlaceAndTheSaveMakesItsTarget) {
    test::TempDir folder;
    fs::create_directory(folder.path() / "real");
    // A relative link through a second link, both pointing at a file not made yet.
    fs::create_symlink("real/saved.gizmol", folder.path() / "inner.gizmol");
    const std::string link = folder.file("outer.gizmol");
    fs::create_symlink(folder.file("inner.gizmol"), link);

    AtomicFileWriter::writeFile(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "inner.gizmol"));
    EXPECT_EQ(readFile(folder.file("real/saved.gizmol")), "new");
    EXPECT_EQ(readFile(link), "new");
}

// Two links pointing at each other cannot be resolved; the write throws and adds no file beside
// them.
TEST(AtomicFileWriterTest, ALinkCycleIsRefusedAndLeftAsItWas) {
    test::TempDir folder;
    const std::string a = folder.file("a.gizmol");
    const std::string b = folder.file("b.gizmol");
    fs::create_symlink(b, a);
    fs::create_symlink(a, b);
    EXPECT_THROW(AtomicFileWriter::writeFile(a, "new"), FileWriteError);
    EXPECT_TRUE(fs::is_symlink(a));
    EXPECT_TRUE(fs::is_symlink(b));
    EXPECT_EQ(entryCount(folder.path()), 2u);
}

// A relative path is resolved against the working directory at the time of the call; the old
// directory is restored before the check.
TEST(AtomicFileWriterTest, ARelativePathIsWrittenInTheWorkingDirectory) {
    test::TempDir folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    AtomicFileWriter::writeFile("relative.txt", "here");
    fs::current_path(previous);
    EXPECT_EQ(readFile(folder.file("relative.txt")), "here");
}

}  // namespace
}  // namespace sarnox
