// The audio file output module: what each tick hands over, bit depths, clipping, refusals and closing.
#include "io/audiofile/AudioFileOutput.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "io/audiofile/Streamer.h"
#include "support/ProbeGizmol.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

// Wires two one-output probes into recorder inputs 0 and 1 on a 64-frame graph. The left probe's
// value grows by its ramp on each block it processes, and the right holds 1.5, which is above full
// scale, so each bit depth shows how it clips.
class AudioFileOutputTest : public testing::Test {
protected:
    AudioFileOutputTest() {
        left.setValue(0.25f);
        left.setRamp(0.01f);
        right.setValue(1.5f);
        graph.link(left, 0, recorder, 0);
        graph.link(right, 0, recorder, 1);
    }
    // Stores the text value and then calls notifyParameterChanged, so the recorder's change
    // handling runs for that id.
    void set(int id, const std::string& value) {
        recorder.getParameter(id)->setString(value);
        recorder.notifyParameterChanged(id);
    }
    // Each tick holds the block lock, ticks the recorder at the graph's current time, then moves
    // that time on by one block size. For example, block k starts at 64 * k.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            BlockLockGuard block;
            recorder.tick(graph.time());
            graph.setTime(graph.time() + graph.blockSize());
        }
    }
    test::TempDir folder;
    test::RecordingNotifier notifier;
    test::TestGraph graph{64};
    test::ProbeGizmol& left = graph.add<test::ProbeGizmol>(ChannelCounts{0, 1, 0, 0, 0, 0, 0, 0});
    test::ProbeGizmol& right = graph.add<test::ProbeGizmol>(ChannelCounts{0, 1, 0, 0, 0, 0, 0, 0});
    // The argument 2 also shows up in the module's type id, which the first test checks.
    AudioFileOutput& recorder = graph.add<AudioFileOutput>(2);
};

// Depth choices "0", "1" and "2" give 16, 24 and 32 bits. The right channel's 1.5 comes back as
// 32767/32768 and 8388607/8388608 in the integer depths, and unchanged at 32 bits.
TEST_F(AudioFileOutputTest, RecordsTheBlocksFromTheStartToTheStopInTheChosenDepth) {
    struct Case {
        const char* depth;
        int bits;
        float clippedRight;
    };
    for (const Case& c : {Case{"0", 16, 32767.0f / 32768.0f}, Case{"1", 24, 8388607.0f / 8388608.0f},
                          Case{"2", 32, 1.5f}}) {
        SCOPED_TRACE(c.bits);
        // Each depth writes its own file, so earlier cases are never overwritten.
        const std::string path = folder.file(std::string("rec") + c.depth + ".wav");
        set(AudioFileOutput::BitDepthParameter, c.depth);
        set(AudioFileOutput::FileParameter, path);
        ticks(2);  // not recorded
        // The left probe's count of processed blocks fixes the first recorded value. For example,
        // a count of 2 means the first recorded left sample is 0.25 + 0.02 = 0.27.
        const int firstBlock = left.processCount();
        set(AudioFileOutput::RecordingParameter, "1");
        EXPECT_TRUE(recorder.isRecording());
        // Five blocks of 64 frames give 320 frames, the count the file must hold.
        ticks(5);
        set(AudioFileOutput::RecordingParameter, "0");  // processing is stopped: served at once
        EXPECT_FALSE(recorder.isRecording());
        // This tick comes after the stop, so it must add no frames to the file.
        ticks(1);
        // Writing goes through the streamer, so the file is only complete once it is idle.
        Streamer::instance().waitUntilIdle();

        SF_INFO info;
        const std::vector<float> samples = test::readAudioFile(path, info);
        ASSERT_EQ(info.frames, 5 * 64);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(recorder.getType(), "com.sarnox.AudioFileOutput_2");
        for (int block = 0; block < 5; ++block) {
            const float expected = 0.25f + 0.01f * static_cast<float>(firstBlock + block);
            // The samples are interleaved stereo, so block b's first frame starts at index b * 128
            // (64 frames times 2 channels). The +1 index is its right sample.
            EXPECT_NEAR(samples[static_cast<size_t>(block) * 128], expected, 1e-4);
            EXPECT_NEAR(samples[static_cast<size_t>(block) * 128 + 1], c.clippedRight, 1e-6);
        }
    }
    EXPECT_TRUE(notifier.messages.empty());
}

// With no file chosen, a start leaves the recorder stopped and posts no message.
TEST_F(AudioFileOutputTest, AnEmptyFileRecordsNothingAndSaysNothing) {
    set(AudioFileOutput::RecordingParameter, "1");
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(notifier.messages.empty());
}

// A text file at the path is kept untouched, with a not-audio message. A path in a folder that
// does not exist gets the open-for-writing message. Exactly these two messages are posted.
TEST_F(AudioFileOutputTest, RefusesToReplaceAFileThatIsNotAudioAndReportsAFolderItCannotWrite) {
    const std::string text = folder.file("notes.txt");
    // The temporary stream writes the line and closes at the end of the statement.
    std::ofstream(text) << "my notes\n";
    set(AudioFileOutput::FileParameter, text);
    set(AudioFileOutput::RecordingParameter, "1");
    EXPECT_FALSE(recorder.isRecording());
    std::ifstream kept(text);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "my notes");

    const std::string nowhere = folder.file("missing/out.wav");
    set(AudioFileOutput::FileParameter, nowhere);
    set(AudioFileOutput::RecordingParameter, "1");
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(notifier.messages[0].text, AudioFileOutput::notAudioText(text));
    EXPECT_EQ(notifier.messages[0].title, "Message");
    EXPECT_EQ(notifier.messages[1].text, "Can not open file for writing : " + nowhere);
}

// Restarting with a new file must finish the first file at 3 blocks. Destroying the module must
// finish the second file at 4 blocks.
TEST_F(AudioFileOutputTest, ASecondStartClosesTheFirstFileAndDeletingTheModuleClosesTheSecond) {
    const std::string first = folder.file("first.wav"), second = folder.file("second.wav");
    set(AudioFileOutput::FileParameter, first);
    set(AudioFileOutput::RecordingParameter, "1");
    ticks(3);
    set(AudioFileOutput::FileParameter, second);
    set(AudioFileOutput::RecordingParameter, "1");
    ticks(4);
    // Calling reset on what remove returns destroys the recorder while its second file is still
    // open.
    graph.remove(recorder).reset();
    // Waits for pending writes before the files are read back.
    Streamer::instance().waitUntilIdle();
    SF_INFO info;
    test::readAudioFile(first, info);
    EXPECT_EQ(info.frames, 3 * 64);
    test::readAudioFile(second, info);
    EXPECT_EQ(info.frames, 4 * 64);
}

}  // namespace
}  // namespace sarnox
