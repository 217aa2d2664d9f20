// The audio buffer and the basic audio buffer: block counts, capture and playback, addressing by position,
// gates, refused sizes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Parameter.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "modules/AudioBuffer.h"
#include "modules/BasicAudioBuffer.h"
#include "modules/ModuleTestHelpers.h"
#include "support/RealtimeCheck.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::render;
using test::setAndNotify;
using test::TestGraph;

TEST(AudioBuffer, HoldsTheWholeBlocksOfFiveSecondsAndUsesBufferSizeOfThem) {
    // The first argument is the block size, so five seconds at 44100 Hz are 220500 samples, or
    // 861.3 blocks of 256, and only the 861 whole blocks count.
    TestGraph graph(256, 512, 2, 44100);
    auto& buffer = graph.add<AudioBuffer>();
    EXPECT_EQ(buffer.totalBlocks(), 861);
    EXPECT_EQ(buffer.bufferBlocks(), 861);
    const struct {
        float seconds;
        int blocks;
    } cases[] = {{2.0f, 344}, {0.0f, 0}, {5.0f, 861}, {9.0f, 861}, {0.03f, 5}};
    for (const auto& c : cases) {
        setAndNotify(buffer, AudioBuffer::BufferSizeParameter, c.seconds);
        EXPECT_EQ(buffer.bufferBlocks(), c.blocks) << c.seconds;
    }
    const struct {
        float choice;
        int bits;
    } depths[] = {{0.0f, 16}, {1.0f, 24}, {2.0f, 32}};
    for (const auto& d : depths) {
        setAndNotify(buffer, AudioBuffer::BitDepthParameter, d.choice);
        EXPECT_EQ(buffer.bitDepth(), d.bits);
    }
    // The default playback amplitude is shown as decibels with three decimals.
    EXPECT_EQ(buffer.getValueText(*buffer.getParameter(AudioBuffer::PlaybackAmplitudeParameter)), "-3.333 dB");
}

TEST(AudioBuffer, CapturesWhilePassingThroughThenPlaysTheCaptureInALoop) {
    TestGraph graph(64, 512, 2, 44100);
    auto& buffer = graph.add<AudioBuffer>();
    auto& source = graph.add<test::ScriptedSource>(2);
    graph.link(source, 0, buffer, 0);
    graph.link(source, 1, buffer, 1);
    // Unity amplitude lets the played samples be compared exactly against the captured ramp.
    setAndNotify(buffer, AudioBuffer::PlaybackAmplitudeParameter, 1.0f);
    // 3445 blocks of 64 in five seconds; 0.005 s x 0.2 x 3445 = 3.445: three rows in use.
    setAndNotify(buffer, AudioBuffer::BufferSizeParameter, 0.005f);
    ASSERT_EQ(buffer.bufferBlocks(), 3);
    // Three blocks of a ramp i/256 (0 to 191/256), with its negation on the right, so every sample
    // and channel is distinct.
    std::vector<float> left(64 * 3), right(64 * 3);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(i) / 256.0f;
        right[i] = -left[i];
    }
    source.play(0, left);
    source.play(1, right);

    const auto passing = render(graph, buffer, 1);  // passthrough: fades in over the first block, index stays 0
    EXPECT_EQ(passing[0][0], 0.0f);
    EXPECT_EQ(buffer.blockIndex(), 0);
    // The ramp is scripted again so that the capture starts from its first sample rather than
    // after the block already passed through.
    source.play(0, left);
    source.play(1, right);
    // Mode 1 captures: each block fills the next row while the input still reaches the output, so
    // after three blocks all rows are written and the index stands at 3.
    setAndNotify(buffer, AudioBuffer::ModeParameter, 1.0f);
    const auto captured = render(graph, buffer, 3);
    EXPECT_EQ(captured[0], left);
    EXPECT_EQ(captured[1], right);
    EXPECT_EQ(buffer.blockIndex(), 3);

    // Silent inputs during playback mean any non-zero output must come from the captured rows.
    source.hold(0, 0.0f);
    source.hold(1, 0.0f);
    // Mode 2 loops over the three rows, so seven blocks read rows 0, 1, 2, 0, 1, 2, 0, which is
    // block % 3.
    setAndNotify(buffer, AudioBuffer::ModeParameter, 2.0f);
    const auto played = render(graph, buffer, 7);
    for (int block = 0; block < 7; ++block) {
        const int row = block % 3;
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(played[0][block * 64 + i], left[row * 64 + i]) << block;
            ASSERT_EQ(played[1][block * 64 + i], right[row * 64 + i]) << block;
        }
    }
}

TEST(BasicAudioBuffer, AddressesOneBasedPositionsInsideItsSamplesOnly) {
    TestGraph graph(64, 512, 2, 44100);
    auto& buffer = graph.add<BasicAudioBuffer>();
    EXPECT_EQ(buffer.getInputChannels()[1].longName, "Position [1, (# of samples)]");
    EXPECT_EQ(buffer.getOutputChannels()[1].longName, "Number of samples in buffer");
    // The default size is five seconds at 44100 Hz, 220500 samples.
    ASSERT_EQ(buffer.sampleCount(), 220500);
    auto& source = graph.add<test::ScriptedSource>(4);
    for (std::uint16_t k = 0; k < 4; ++k) graph.link(source, k, buffer, k);

    // Record 0.25, 0.5, ... at positions 1, 220500, 0, 220501, -3, NaN, then play them back.
    const std::vector<float> positions = {1.0f, 220500.0f, 0.0f, 220501.0f, -3.0f, NAN, 1.4f, 220500.49f};
    std::vector<float> audio;
    // The audio values are 0.25, 0.5, …, 2.0, one per position, so each played value shows which
    // write last reached that sample.
    for (std::size_t i = 0; i < positions.size(); ++i) audio.push_back(0.25f * static_cast<float>(i + 1));
    source.play(0, audio);
    source.play(1, positions);
    // Input 2 gates reading and input 3 gates writing; this first block only writes.
    source.play(2, {});
    source.play(3, std::vector<float>(positions.size(), 1.0f));
    const auto recorded = render(graph, buffer, 1);
    // Output 1 reports the sample count on every sample of the block.
    for (float count : recorded[1]) ASSERT_EQ(count, 220500.0f);

    source.play(0, {});
    source.play(1, positions);
    // The second block only reads: the audio input is empty and the write gate is off, so nothing
    // recorded is overwritten.
    source.play(2, std::vector<float>(positions.size(), 1.0f));
    source.play(3, {});
    const auto played = render(graph, buffer, 1);
    // Positions 1 and 1.4 both land on sample 1, whose last write was 1.4's 1.75; 220500 and
    // 220500.49 land on sample 220500, last written with 2.0; 0, 220501, -3 and NaN lie outside
    // 1..220500 and read 0.
    const std::vector<float> expected = {1.75f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.75f, 2.0f};
    EXPECT_EQ(std::vector<float>(played[0].begin(), played[0].begin() + 8), expected);
}

TEST(BasicAudioBuffer, GatesCountOnlyAtExactlyOneAndReadComesBeforeWrite) {
    TestGraph graph(64, 512, 2, 44100);
    auto& buffer = graph.add<BasicAudioBuffer>();
    auto& source = graph.add<test::ScriptedSource>(4);
    for (std::uint16_t k = 0; k < 4; ++k) graph.link(source, k, buffer, k);
    // Every sample addresses position 10, so each read sees whatever the previous samples wrote
    // there.
    source.hold(1, 10.0f);
    source.play(0, {0.5f, 0.7f, 0.9f, 0.3f});
    // Sample 0 reads nothing and stores 0.5; sample 1 reads 0.5 and stores 0.7; sample 2 reads
    // 0.7, but its 0.9 is not kept behind a write gate of 0.99; samples 3 and 4 have read gates of
    // 0.99, 2.0 and 0, so they read 0; sample 5 reads the 0.7 still stored.
    source.play(2, {0.0f, 1.0f, 1.0f, 0.99f, 2.0f, 1.0f});
    source.play(3, {1.0f, 1.0f, 0.99f, 2.0f, 0.0f, 0.0f});
    const auto out = render(graph, buffer, 1);
    // Sample 1 reads the 0.5 of sample 0, then writes 0.7; 0.99 and 2.0 neither play nor record.
    const std::vector<float> expected = {0.0f, 0.5f, 0.7f, 0.0f, 0.0f, 0.7f};
    EXPECT_EQ(std::vector<float>(out[0].begin(), out[0].begin() + 6), expected);
}

TEST(BasicAudioBuffer, SizesAreWholeSecondsAndARefusedSizeKeepsThePrevious) {
    TestGraph graph(64, 512, 2, 44100);
    auto& buffer = graph.add<BasicAudioBuffer>();
    const struct {
        float ms;
        int samples;
        float parameterAfter;
    } cases[] = {{1500.0f, 44100, 1500.0f}, {500.0f, 0, 500.0f},     {25000.0f, 220500, 5000.0f},
                 {8000.0f, 352800, 8000.0f}, {0.0f, 352800, 8000.0f}, {3000.0f, 132300, 3000.0f}};
    for (const auto& c : cases) {
        setAndNotify(buffer, BasicAudioBuffer::SizeParameter, c.ms);
        EXPECT_EQ(buffer.sampleCount(), c.samples) << c.ms;
        float value = 0.0f;
        buffer.getParameter(BasicAudioBuffer::SizeParameter)->getFloat(value);
        EXPECT_EQ(value, c.parameterAfter) << c.ms;
    }
    EXPECT_EQ(buffer.capacity(), 352800u);  // grown to 8 s, never shrunk
    // The allocation stays at the largest size that was accepted, 8000 ms.
    EXPECT_EQ(buffer.allocatedMs(), 8000);
}

}  // namespace
}  // namespace sarnox

namespace sarnox {
namespace {

class AudioBufferRecordingTest : public ::testing::Test {
protected:
    // The media pool is emptied before and after each case so that files pooled by one case are
    // not found by the next.
    AudioBufferRecordingTest() { MediaPool::instance().unloadAll(); }
    ~AudioBufferRecordingTest() override { MediaPool::instance().unloadAll(); }

    /// A buffer of three rows of 64 that captured a ramp (left) and its negation (right).
    AudioBuffer& capturedBuffer() {
        // With 0.005 s on blocks of 64 the buffer has three rows, filled by three blocks in
        // capture mode; the right channel records silence and the mode is left at capture.
        auto& buffer = graph.add<AudioBuffer>();
        source = &graph.add<test::ScriptedSource>(2);
        graph.link(*source, 0, buffer, 0);
        graph.link(*source, 1, buffer, 1);
        setAndNotify(buffer, AudioBuffer::BufferSizeParameter, 0.005f);
        left.resize(64 * 3);
        // The ramp is shifted by -0.3, so it runs from -0.3 to about 0.446 and the written file
        // holds both signs.
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = static_cast<float>(i) / 256.0f - 0.3f;
        source->play(0, left);
        source->hold(1, 0.0f);
        setAndNotify(buffer, AudioBuffer::ModeParameter, 1.0f);
        render(graph, buffer, 3);
        return buffer;
    }

    void setFile(AudioBuffer& buffer, const std::string& path) {
        buffer.setParameterString(AudioBuffer::FileParameter, path);
        buffer.notifyParameterChanged(AudioBuffer::FileParameter);
    }

    /// Runs the GUI idle with the pool's load output captured.
    static void idle(AudioBuffer& buffer) {
        // The captured text is discarded; only the pool's state is checked afterwards.
        testing::internal::CaptureStdout();
        buffer.onGuiIdle();
        testing::internal::GetCapturedStdout();
    }

    static SF_INFO infoOf(const std::string& path) {
        SF_INFO info{};
        // Only the header that libsndfile reads on opening is needed, so the file is closed at
        // once.
        if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) sf_close(file);
        return info;
    }

    test::TempDir folder;  // outlives the modules, which finish their recordings when deleted
    // Blocks of 64 match the row length that capturedBuffer relies on.
    TestGraph graph{64, 512, 2, 44100};
    test::ScriptedSource* source = nullptr;
    std::vector<float> left;
};

TEST_F(AudioBufferRecordingTest, OnePassOfTheLeftChannelIsWrittenThenPooledThroughTheGuiThread) {
    const struct {
        float choice;
        int format;
        float tolerance;
    } depths[] = {{0.0f, SF_FORMAT_PCM_16, 1.0f / 32768.0f}, {1.0f, SF_FORMAT_PCM_24, 1e-6f}, {2.0f, SF_FORMAT_FLOAT, 0.0f}};
    for (const auto& depth : depths) {
        // Each depth starts from an empty pool, so only this round's take can be found under its
        // path.
        MediaPool::instance().unloadAll();
        AudioBuffer& buffer = capturedBuffer();
        // The format constant in the name gives each depth its own file.
        const std::string path = folder.file("take" + std::to_string(depth.format) + ".wav");
        // Recording cannot be switched on until a file path is set.
        EXPECT_FALSE(buffer.getParameter(AudioBuffer::RecordingParameter)->isEnabled());
        setFile(buffer, path);
        EXPECT_TRUE(buffer.getParameter(AudioBuffer::RecordingParameter)->isEnabled());
        setAndNotify(buffer, AudioBuffer::BitDepthParameter, depth.choice);
        setAndNotify(buffer, AudioBuffer::RecordingParameter, 1.0f);
        // Switching recording on opens the file before any pass has started.
        ASSERT_TRUE(buffer.recordFileOpen());
        setAndNotify(buffer, AudioBuffer::ModeParameter, 2.0f);  // the mode change starts the pass
        // Rows 0 and 1 are played and written while the pass is running.
        render(graph, buffer, 2);
        EXPECT_TRUE(buffer.recordingPass());
        idle(buffer);
        // While the pass runs, idling does not put the file in the pool.
        EXPECT_FALSE(MediaPool::instance().contains(path));
        render(graph, buffer, 2);  // row 2, then the wrap ends the pass
        EXPECT_FALSE(buffer.recordingPass());
        idle(buffer);
        EXPECT_FALSE(buffer.recordFileOpen());
        ASSERT_TRUE(MediaPool::instance().contains(path));
        const QvAudioFile* file = MediaPool::instance().audioFile(path);
        // One pass of three rows of 64 gives 192 frames, and only the left channel is written.
        ASSERT_EQ(file->frameCount(), 192);
        EXPECT_EQ(file->channelCount(), 1);
        EXPECT_EQ(infoOf(path).format & SF_FORMAT_SUBMASK, depth.format);
        for (int i = 0; i < 192; ++i) ASSERT_NEAR(file->channelData(0)[i], left[i], depth.tolerance) << i;
        // The module leaves the graph and is deleted when gone goes out of scope, so the next
        // round's capturedBuffer works on a fresh one.
        std::unique_ptr<Gizmol> gone = graph.remove(buffer);
    }
}

TEST_F(AudioBufferRecordingTest, SwitchingOffEndsAPassAtOnceAndBeforeAPassLeavesThePathAlone) {
    AudioBuffer& buffer = capturedBuffer();
    const std::string path = folder.file("early.wav");
    // A 10-frame file already exists at the path, so it shows whether anything touched it.
    test::writeRampFile(path, 10);
    setFile(buffer, path);
    setAndNotify(buffer, AudioBuffer::RecordingParameter, 1.0f);
    setAndNotify(buffer, AudioBuffer::RecordingParameter, 0.0f);  // no wrap came
    EXPECT_FALSE(buffer.recordFileOpen());
    // Turning recording on and then off before any pass leaves the existing file at 10 frames.
    EXPECT_EQ(infoOf(path).frames, 10);

    setAndNotify(buffer, AudioBuffer::RecordingParameter, 1.0f);
    setAndNotify(buffer, AudioBuffer::ModeParameter, 2.0f);
    render(graph, buffer, 2);
    // Switching off mid-pass loads the file into the pool right away, so its printed output is
    // captured.
    testing::internal::CaptureStdout();
    setAndNotify(buffer, AudioBuffer::RecordingParameter, 0.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(buffer.recordFileOpen());
    ASSERT_TRUE(MediaPool::instance().contains(path));
    // Two played rows of 64 give 128 frames.
    EXPECT_EQ(MediaPool::instance().audioFile(path)->frameCount(), 128);

    // Again to the pooled path that no module uses: unloaded and loaded again.
    setAndNotify(buffer, AudioBuffer::RecordingParameter, 1.0f);
    render(graph, buffer, 1);  // row 2 of the loop
    render(graph, buffer, 4);  // the wrap starts the pass, the next one ends it
    // Idling puts the 192-frame take into the pool in place of the 128-frame one.
    idle(buffer);
    EXPECT_EQ(MediaPool::instance().audioFile(path)->frameCount(), 192);
}

TEST_F(AudioBufferRecordingTest, AFileThatIsNotAudioOrCannotBeCreatedIsNeverWritten) {
    AudioBuffer& buffer = capturedBuffer();
    const std::string text = folder.file("notes.wav");
    { std::ofstream(text) << "not audio"; }
    const std::string nowhere = folder.file("missing/folder/take.wav");
    // One path holds text that is not audio; the other lies in a folder that does not exist.
    for (const std::string& path : {text, nowhere}) {
        setFile(buffer, path);
        setAndNotify(buffer, AudioBuffer::RecordingParameter, 1.0f);
        EXPECT_FALSE(buffer.recordFileOpen()) << path;
        // Even with four blocks running, no pass starts without an open file.
        render(graph, buffer, 4);
        EXPECT_FALSE(buffer.recordingPass());
        setAndNotify(buffer, AudioBuffer::RecordingParameter, 0.0f);
    }
    std::ifstream in(text);
    std::string content;
    std::getline(in, content);
    // The text file still holds its original line, and no folder was created for the second path.
    EXPECT_EQ(content, "not audio");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(AudioBufferRecordingTest, ABlockWhileRecordingNeitherAllocatesNorLocks) {
    AudioBuffer& buffer = capturedBuffer();
    setFile(buffer, folder.file("watched.wav"));
    setAndNotify(buffer, AudioBuffer::RecordingParameter, 1.0f);
    // Playback mode with recording on makes the watched blocks run recording passes.
    setAndNotify(buffer, AudioBuffer::ModeParameter, 2.0f);
    {
        // Five blocks cover a whole pass of three rows plus the wraps on both sides; the watch
        // records any allocation or lock that happens inside its scope.
        test::RealtimeWatch watch;
        render(graph, buffer, 5);
        EXPECT_TRUE(watch.clean());
    }
    // The file reaches the pool only through idling on the GUI thread, outside the watched blocks.
    idle(buffer);
    EXPECT_TRUE(MediaPool::instance().contains(folder.file("watched.wav")));
}

}  // namespace
}  // namespace sarnox
