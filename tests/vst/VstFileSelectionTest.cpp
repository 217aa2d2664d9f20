// Tests of plug-in file-selector requests: reading within fixed sizes, the wildcard, and the paths handed back and freed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vst/VstFileSelection.h"

namespace sarnox {
namespace {

// Checks how FileSelectRequest reads a plug-in's VstFileSelect record, and how FileSelectReturns
// writes chosen paths back into it and frees what it allocated. emptySelect zero-fills a record,
// so only the fields a test sets are non-zero. fileType fills a type's name and extension, leaving
// each field's last byte zero. The reading tests cover the wildcard, texts that fill their fields
// with no terminating zero, and absent type lists. The return tests cover a plug-in's own buffer,
// host-allocated single and multiple paths, cancel, release, and buffers freed when the
// FileSelectReturns object is destroyed.
VstFileSelect emptySelect(std::int32_t command) {
    VstFileSelect select;
    std::memset(&select, 0, sizeof select);
    select.command = command;
    return select;
}

VstFileType fileType(const char* name, const char* extension) {
    VstFileType type;
    std::memset(&type, 0, sizeof type);
    // Copying at most size - 1 characters over zeroed memory keeps each field terminated.
    std::strncpy(type.name, name, sizeof type.name - 1);
    std::strncpy(type.dosType, extension, sizeof type.dosType - 1);
    return type;
}

TEST(VstFileSelectionTest, TwoTypesMakeTheWildcard) {
    VstFileType types[] = {fileType("Wave", "wav"), fileType("Aiff", "aif")};
    VstFileSelect select = emptySelect(kVstFileLoad);
    select.nbFileTypes = 2;
    select.fileTypes = types;
    std::strcpy(select.title, "Open a sample");
    char folder[] = "/tmp/samples";
    select.initialPath = folder;

    const FileSelectRequest request = FileSelectRequest::read(select);
    // Each type adds "name (*.ext)|*.ext", and the types are joined by "|".
    EXPECT_EQ(request.wildcard(), "Wave (*.wav)|*.wav|Aiff (*.aif)|*.aif");
    EXPECT_EQ(request.title, "Open a sample");
    EXPECT_EQ(request.initialPath, "/tmp/samples");
    EXPECT_EQ(request.command, kVstFileLoad);
}

TEST(VstFileSelectionTest, TextsAreReadWithinTheirFixedSizes) {
    // Every text fills its field without a terminating zero.
    VstFileType type;
    // The whole type, name included, is filled with 'n'; dosType is then overwritten with 'x'.
    std::memset(&type, 'n', sizeof type);
    std::memset(type.dosType, 'x', sizeof type.dosType);
    VstFileSelect select = emptySelect(kVstFileLoad);
    std::memset(select.title, 't', sizeof select.title);
    select.nbFileTypes = 1;
    select.fileTypes = &type;

    const FileSelectRequest request = FileSelectRequest::read(select);
    // The title comes back as 1024 't' characters, the whole field, and reading stops at the
    // field's end.
    EXPECT_EQ(request.title, std::string(1024, 't'));
    ASSERT_EQ(request.types.size(), 1u);
    EXPECT_EQ(request.types[0].name, std::string(128, 'n'));
    EXPECT_EQ(request.types[0].extension, std::string(8, 'x'));
    EXPECT_EQ(request.initialPath, "");
}

TEST(VstFileSelectionTest, NullTypeListOrNoCountMeansNoTypes) {
    VstFileType type = fileType("Wave", "wav");
    VstFileSelect nullList = emptySelect(kVstFileLoad);
    // A positive count with a null list gives no types.
    nullList.nbFileTypes = 3;
    VstFileSelect negative = emptySelect(kVstFileLoad);
    // A negative count with a valid list also gives no types.
    negative.nbFileTypes = -1;
    negative.fileTypes = &type;
    for (const VstFileSelect* select : {&nullList, &negative}) {
        const FileSelectRequest request = FileSelectRequest::read(*select);
        EXPECT_TRUE(request.types.empty());
        EXPECT_EQ(request.wildcard(), "");
    }
}

TEST(VstFileSelectionTest, OwnBufferGetsThePathCutToItsSize) {
    FileSelectReturns returns;
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    VstFileSelect select = emptySelect(kVstFileLoad);
    select.returnPath = buffer;
    // A size of 6 leaves room for 5 characters and the terminating zero.
    select.sizeReturnPath = 6;
    ASSERT_TRUE(returns.answer(select, {"/a/long/path.wav"}));
    EXPECT_STREQ(buffer, "/a/lo");
    // Byte 6 is untouched, so nothing is written past sizeReturnPath.
    EXPECT_EQ(buffer[6], '#');
    // sizeReturnPath becomes the number of characters written, 5.
    EXPECT_EQ(select.sizeReturnPath, 5);
    EXPECT_EQ(select.returnPath, buffer);
    // The plug-in's own buffer was used, so the host holds nothing.
    EXPECT_EQ(returns.heldCount(), 0u);
}

TEST(VstFileSelectionTest, OwnBufferOfSizeZeroOrBelowGetsNothing) {
    FileSelectReturns returns;
    for (std::int32_t size : {0, -5}) {
        char buffer[4] = {'#', '#', '#', '#'};
        VstFileSelect select = emptySelect(kVstFileSave);
        select.returnPath = buffer;
        select.sizeReturnPath = size;
        // With no room even for a zero, answer fails and writes nothing; clear leaves the buffer
        // alone too.
        EXPECT_FALSE(returns.answer(select, {"/x.wav"}));
        EXPECT_EQ(buffer[0], '#');
        returns.clear(select);
        EXPECT_EQ(buffer[0], '#');
    }
}

TEST(VstFileSelectionTest, HostAllocatesThePathAndFreesItOnRelease) {
    FileSelectReturns returns;
    VstFileSelect select = emptySelect(kVstDirectorySelect);
    // With returnPath null, the host allocates the string.
    ASSERT_TRUE(returns.answer(select, {"/home/user/samples"}));
    ASSERT_NE(select.returnPath, nullptr);
    EXPECT_STREQ(select.returnPath, "/home/user/samples");
    // 18 is the path's length without its terminating zero.
    EXPECT_EQ(select.sizeReturnPath, 18);
    EXPECT_EQ(returns.heldCount(), 1u);

    // A second answer before the close frees the first buffer (the leak check sees it).
    ASSERT_TRUE(returns.answer(select, {"/other"}));
    EXPECT_STREQ(select.returnPath, "/other");

    EXPECT_TRUE(returns.release(select));
    EXPECT_EQ(select.returnPath, nullptr);
    EXPECT_EQ(returns.heldCount(), 0u);
    // A second release finds nothing held and returns false.
    EXPECT_FALSE(returns.release(select));
}

TEST(VstFileSelectionTest, SeveralFilesGetSeparateStringsAllFreedOnRelease) {
    FileSelectReturns returns;
    VstFileSelect select = emptySelect(kVstMultipleFilesLoad);
    const std::vector<std::string> paths = {"/a.wav", "/b.wav", "/c/d.wav"};
    ASSERT_TRUE(returns.answer(select, paths));
    ASSERT_EQ(select.nbReturnPath, 3);
    ASSERT_NE(select.returnMultiplePaths, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(select.returnMultiplePaths[i], paths[i].c_str());
    // Each path gets its own string.
    EXPECT_NE(select.returnMultiplePaths[0], select.returnMultiplePaths[1]);

    EXPECT_TRUE(returns.release(select));
    EXPECT_EQ(select.returnMultiplePaths, nullptr);
    EXPECT_EQ(select.nbReturnPath, 0);
}

TEST(VstFileSelectionTest, CancelClearsTheReturnFields) {
    FileSelectReturns returns;
    VstFileSelect several = emptySelect(kVstMultipleFilesLoad);
    ASSERT_TRUE(returns.answer(several, {"/a.wav", "/b.wav"}));
    returns.clear(several);
    EXPECT_EQ(several.returnMultiplePaths, nullptr);
    EXPECT_EQ(several.nbReturnPath, 0);
    EXPECT_EQ(returns.heldCount(), 0u);

    char buffer[16] = "stale";
    VstFileSelect own = emptySelect(kVstFileLoad);
    own.returnPath = buffer;
    own.sizeReturnPath = sizeof buffer;
    returns.clear(own);
    // Clearing a plug-in's own buffer leaves it as an empty string.
    EXPECT_STREQ(buffer, "");
}

TEST(VstFileSelectionTest, BuffersStillHeldAreFreedWithTheOwner) {
    // Nothing is released by hand: the leak check would catch a buffer left behind.
    VstFileSelect select = emptySelect(kVstMultipleFilesLoad);
    VstFileSelect single = emptySelect(kVstFileLoad);
    {
        FileSelectReturns returns;
        ASSERT_TRUE(returns.answer(select, {"/a.wav", "/b.wav"}));
        ASSERT_TRUE(returns.answer(single, {"/c.wav"}));
        // Two records are held, one with two paths, so the count is per record rather than per
        // path.
        EXPECT_EQ(returns.heldCount(), 2u);
    }
}

}  // namespace
}  // namespace sarnox
