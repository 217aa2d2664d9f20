// The media pool: load results, short names, use counts, users, the format wildcard and unloading everything.
#include "io/mediapool/MediaPool.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/audiofile/QvAudioFile.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

/// Records what the pool told it, one line per call.
class RecordingUser : public MediaPoolUser {
public:
    // Each callback appends one line in the form "loaded <path> as <shortName>" or "unloaded …",
    // so a test can compare the exact sequence and count of notices with a single vector
    // comparison.
    void fileLoaded(const std::string& path, const std::string& shortName) override {
        calls.push_back("loaded " + path + " as " + shortName);
    }
    void fileUnloaded(const std::string& path, const std::string& shortName) override {
        calls.push_back("unloaded " + path + " as " + shortName);
    }
    std::vector<std::string> calls;
};

// The pool is one process-wide instance, so the fixture empties it both before and after each
// test; otherwise files, names and counts left by one test would change the results of the next.
class MediaPoolTest : public ::testing::Test {
protected:
    MediaPoolTest() { MediaPool::instance().unloadAll(); }
    ~MediaPoolTest() override { MediaPool::instance().unloadAll(); }

    /// A small audio file at the name inside the test folder (folders made as needed).
    std::string audio(const std::string& name, long frames = 64) {
        // The name may contain subfolders such as "x/a.wav", so the parent folders are created
        // before the file is written; this lets several files share a file name under different
        // folders.
        const std::string path = folder.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::writeRampFile(path, frames);
        return path;
    }

    // Whatever the load writes to stdout is captured and thrown away, which keeps the test log
    // readable; only the result code is returned.
    MediaLoadResult load(const std::string& path) {
        testing::internal::CaptureStdout();
        const MediaLoadResult result = pool.load(path);
        testing::internal::GetCapturedStdout();
        return result;
    }

    MediaPool& pool = MediaPool::instance();
    test::TempDir folder;
    // The notifier is a fixture member, so a test can set when to cancel before it calls load.
    test::RecordingNotifier notifier;
};

// One load covers each result code: a real file, the same file again, a text file that only has a
// .wav name, a named pipe, a folder, a missing path and an empty path.
TEST_F(MediaPoolTest, LoadAnswersWithItsCodes) {
    RecordingUser user;
    pool.addUser(&user);
    const std::string good = audio("good.wav");
    const std::string text = folder.file("text.wav");
    std::ofstream(text) << "not audio\n";
    const std::string pipe = folder.file("pipe.wav");
    // mkfifo returns 0 on success; the assertion stops the test if the pipe cannot be made, rather
    // than letting the load checks run against a missing path.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    EXPECT_EQ(load(good), MediaLoadResult::Loaded);
    EXPECT_EQ(load(good), MediaLoadResult::AlreadyPooled);
    EXPECT_EQ(load(text), MediaLoadResult::NotAudio);
    // The pipe exists, so the result is NotAudio rather than NotFound; the test can only finish if
    // loading the pipe returns instead of waiting for a writer.
    EXPECT_EQ(load(pipe), MediaLoadResult::NotAudio);
    EXPECT_EQ(load(folder.path().string()), MediaLoadResult::NotAudio);
    EXPECT_EQ(load(folder.file("missing.wav")), MediaLoadResult::NotFound);
    EXPECT_EQ(load(""), MediaLoadResult::NotFound);

    // Neither the failed loads nor the repeated load add a path or send a notice, so AlreadyPooled
    // is silent.
    EXPECT_EQ(pool.loadedPaths(), std::vector<std::string>{good});
    EXPECT_EQ(user.calls, std::vector<std::string>{"loaded " + good + " as good.wav"});
    // Loading does not count as a use, so a freshly loaded file can be unloaded at once.
    EXPECT_EQ(pool.useCount(good), 0);
    QvAudioFile* file = pool.audioFile(good);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->frameCount(), 64);
    // A 64-frame file yields markers at its first and last frame index, 0 and 63.
    EXPECT_EQ(file->getMarkers(), (std::vector<int>{0, 63}));
    EXPECT_EQ(pool.audioFile(text), nullptr);
}

TEST_F(MediaPoolTest, CancelledLoadPoolsNothingAndTellsNoOne) {
    RecordingUser user;
    pool.addUser(&user);
    const std::string path = audio("long.wav", 200000);
    // With 200000 frames, the load is still running when progress reaches 32768, which is where
    // the notifier cancels it.
    notifier.cancelProgressAt(32768);
    EXPECT_EQ(load(path), MediaLoadResult::Cancelled);
    EXPECT_FALSE(pool.contains(path));
    EXPECT_TRUE(user.calls.empty());
    // pathForName returns an unknown name unchanged, so after the cancel "long.wav" is not
    // registered anywhere.
    EXPECT_EQ(pool.pathForName("long.wav"), "long.wav");
}

TEST_F(MediaPoolTest, ShortNamesAreFileNamesUnlessTakenThenWholePaths) {
    const std::string first = audio("x/a.wav");
    const std::string second = audio("y/a.wav");
    const std::string third = audio("z/a.wav");
    ASSERT_EQ(load(first), MediaLoadResult::Loaded);
    ASSERT_EQ(load(second), MediaLoadResult::Loaded);
    EXPECT_EQ(pool.shortName(first), "a.wav");
    // The second file whose file name is "a.wav" cannot take that name, so its short name is its
    // whole path; pathForName resolves both forms.
    EXPECT_EQ(pool.shortName(second), second);
    EXPECT_EQ(pool.pathForName("a.wav"), first);
    EXPECT_EQ(pool.pathForName(second), second);
    EXPECT_EQ(pool.pathForName("nothing.wav"), "nothing.wav");

    ASSERT_TRUE(pool.unload(first));
    // Unloading frees the name "a.wav", so the lookup falls back to the name itself; the second
    // file keeps its full-path name and is not renamed.
    EXPECT_EQ(pool.pathForName("a.wav"), "a.wav");
    ASSERT_EQ(load(third), MediaLoadResult::Loaded);
    EXPECT_EQ(pool.shortName(third), "a.wav");
    EXPECT_EQ(pool.shortName(second), second);
    EXPECT_EQ(pool.pathForName("a.wav"), third);
    // For a path that is not pooled and has no separator, shortName returns the text as given.
    EXPECT_EQ(pool.shortName("no-separator.wav"), "no-separator.wav");
}

TEST_F(MediaPoolTest, AFileInUseIsNotUnloaded) {
    const std::string path = audio("busy.wav");
    ASSERT_EQ(load(path), MediaLoadResult::Loaded);
    pool.incrementUseCount(path);
    EXPECT_EQ(pool.useCount(path), 1);
    // A use count above zero makes unload return false and leaves the file in the pool; once the
    // count drops back to zero, unload succeeds, and a second unload returns false.
    EXPECT_FALSE(pool.unload(path));
    EXPECT_TRUE(pool.contains(path));
    pool.decrementUseCount(path);
    EXPECT_TRUE(pool.unload(path));
    EXPECT_FALSE(pool.contains(path));
    EXPECT_FALSE(pool.unload(path));
    EXPECT_EQ(pool.useCount(path), 0);
}

TEST_F(MediaPoolTest, ReleasesPostedFromProcessingReachTheUseCount) {
    const std::string path = audio("played.wav");
    ASSERT_EQ(load(path), MediaLoadResult::Loaded);
    pool.incrementUseCount(path);
    pool.incrementUseCount(path);
    // A release names the file by its QvAudioFile pointer, not its path, and removes one use; the
    // count read straight afterwards already shows it: 2 uses minus 1 release gives 1.
    pool.postRelease(pool.audioFile(path));
    EXPECT_EQ(pool.useCount(path), 1);
    EXPECT_FALSE(pool.unload(path));
    pool.postRelease(pool.audioFile(path));
    EXPECT_TRUE(pool.unload(path));
}

TEST_F(MediaPoolTest, UsersHearOfLoadsAndUnloadsInOrderOnceEach) {
    RecordingUser user;
    RecordingUser leaving;
    pool.addUser(&user);
    // Adding the same user twice still gives one notice per event, and removing a user twice is
    // harmless; the removed user hears nothing at all.
    pool.addUser(&user);
    pool.addUser(&leaving);
    pool.removeUser(&leaving);
    pool.removeUser(&leaving);
    const std::string a = audio("one/a.wav");
    const std::string b = audio("two/a.wav");
    ASSERT_EQ(load(a), MediaLoadResult::Loaded);
    ASSERT_EQ(load(b), MediaLoadResult::Loaded);
    ASSERT_TRUE(pool.unload(a));
    // The notices follow the order of the calls, and each notice carries the short name in force
    // at that time: a.wav for the first file, and the full path for the second.
    EXPECT_EQ(user.calls, (std::vector<std::string>{"loaded " + a + " as a.wav", "loaded " + b + " as " + b,
                                                    "unloaded " + a + " as a.wav"}));
    EXPECT_TRUE(leaving.calls.empty());
}

// The expected wildcard is built from libsndfile's own list of major formats, in index order,
// after "All Files|*.*", with each entry written as "Name (*.ext)|*.ext"; the log gets one "name
// (extension: ext)" line per format.
TEST_F(MediaPoolTest, WildcardListsEveryMajorFormatAfterAllFiles) {
    testing::internal::CaptureStdout();
    pool.fileDialogWildcard();
    const std::string logged = testing::internal::GetCapturedStdout();

    int count = 0;
    // A null handle asks libsndfile for library-wide information, not for information about an
    // open file.
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    std::string expected = "All Files|*.*";
    std::string expectedLog;
    std::string wavName;
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // On input, info.format holds the index; sf_command then replaces it with that format's
        // code, which is why the code can be compared with SF_FORMAT_WAV below.
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
        expected += std::string("|") + info.name + " (*." + info.extension + ")|*." + info.extension;
        expectedLog += std::string(info.name) + "  (extension: " + info.extension + ")\n";
        if (info.format == SF_FORMAT_WAV) wavName = info.name;
    }
    ASSERT_GT(count, 0);
    EXPECT_EQ(pool.getFileDialogWildcard(), expected);
    // Both getters return the same string as the one the dialog call built.
    EXPECT_EQ(pool.audioWildcard(), expected);
    EXPECT_EQ(logged, expectedLog);
    EXPECT_NE(expected.find("|*.wav"), std::string::npos);

    const std::string path = audio("w.wav");
    ASSERT_EQ(load(path), MediaLoadResult::Loaded);
    EXPECT_EQ(pool.formatName(pool.audioFile(path)->fileInfo()), wavName);
    SF_INFO unknown{};
    unknown.format = 0x0FF00000;
    // A format value that matches no major format gives an empty name.
    EXPECT_EQ(pool.formatName(unknown), "");
}

TEST_F(MediaPoolTest, UnloadAllEmptiesThePoolWhateverTheUseCounts) {
    RecordingUser user;
    pool.addUser(&user);
    const std::string first = audio("p/a.wav");
    const std::string second = audio("q/a.wav");
    ASSERT_EQ(load(first), MediaLoadResult::Loaded);
    pool.incrementUseCount(first);
    // unloadAll takes out the file even though its use count is 1, and resets that count to zero.
    pool.unloadAll();
    EXPECT_TRUE(pool.loadedPaths().empty());
    EXPECT_EQ(pool.useCount(first), 0);
    EXPECT_EQ(pool.pathForName("a.wav"), "a.wav");
    // No stale names survive: the next a.wav is a.wav again, and users were let go.
    ASSERT_EQ(load(second), MediaLoadResult::Loaded);
    EXPECT_EQ(pool.shortName(second), "a.wav");
    // The list holds only the first load: unloadAll sent no "unloaded" notice, and the later load
    // reached no one.
    EXPECT_EQ(user.calls, std::vector<std::string>{"loaded " + first + " as a.wav"});
}

}  // namespace
}  // namespace sarnox
