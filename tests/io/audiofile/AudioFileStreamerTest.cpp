// The audio file streamer module: channels onto outputs, restarts, the end of the file, failures and the amplitude.
#include "io/audiofile/AudioFileStreamer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DspConversions.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "io/audiofile/Streamer.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

// Runs an audio file player on a 64-frame graph, with a notifier that collects user messages.
class AudioFileStreamerTest : public testing::Test {
protected:
    void set(int id, const std::string& value) {
        player.getParameter(id)->setString(value);
        player.notifyParameterChanged(id);
    }
    // Names the file from its size, for example "100000x2.wav", and fills it with rampSample
    // values for each frame and channel.
    std::string file(long frames, int channels) {
        const std::string path = folder.file(std::to_string(frames) + "x" + std::to_string(channels) + ".wav");
        test::writeRampFile(path, frames, channels);
        return path;
    }
    // One block; the outputs after it.
    std::vector<std::vector<float>> block() {
        graph.runBlock(player, 0);
        // Copies the first blockSize samples of each of the outputCount outputs, so the result
        // keeps this block's values.
        std::vector<std::vector<float>> outputs;
        for (int c = 0; c < AudioFileStreamer::outputCount; ++c)
            outputs.emplace_back(player.getSampleOutputs()[c], player.getSampleOutputs()[c] + graph.blockSize());
        return outputs;
    }
    test::TempDir folder;
    test::RecordingNotifier notifier;
    test::TestGraph graph{64};
    AudioFileStreamer& player = graph.add<AudioFileStreamer>();
};

// The first pass uses 2 channels and starts with nothing playing. The 16-channel pass follows a
// pass that left playback on, which the new file keeps. Outputs beyond the file's channel count
// read 0.
TEST_F(AudioFileStreamerTest, PlaysEachFileChannelOnItsOutputAndRestartsFromTheBeginning) {
    for (int channels : {2, 16}) {
        SCOPED_TRACE(channels);
        set(AudioFileStreamer::AmplitudeParameter, "1");
        set(AudioFileStreamer::AudioFileParameter, file(100000, channels));
        EXPECT_TRUE(player.getParameter(AudioFileStreamer::PlayingParameter)->isEnabled());
        // A new file keeps the module playing, or not
        EXPECT_EQ(player.isPlaying(), channels != 2);
        set(AudioFileStreamer::PlayingParameter, "1");
        // Setting playing to "1" a second time restarts from frame 0, so both rounds expect the
        // same frames.
        for (int round = 0; round < 2; ++round) {
            for (int b = 0; b < 3; ++b) {
                const auto outputs = block();
                for (int c = 0; c < AudioFileStreamer::outputCount; ++c) {
                    // Sample 5 of block b is frame b * 64 + 5. For example, block 2 reads frame
                    // 133.
                    const float expected = c < channels ? test::rampSample(b * 64 + 5, c) : 0.0f;
                    EXPECT_FLOAT_EQ(outputs[c][5], expected) << "round " << round << " block " << b << " out " << c;
                }
            }
            set(AudioFileStreamer::PlayingParameter, "1");  // again: from the start
        }
    }
    EXPECT_TRUE(notifier.messages.empty());
}

// The file has 100 mono frames. The first block plays frames 0 to 63, and the second plays frames
// 64 to 99 at indexes 0 to 35.
TEST_F(AudioFileStreamerTest, StopsAtTheEndOfTheFileAndTheToggleGoesOff) {
    set(AudioFileStreamer::AmplitudeParameter, "1");
    set(AudioFileStreamer::AudioFileParameter, file(100, 1));
    set(AudioFileStreamer::PlayingParameter, "1");
    block();
    const auto second = block();  // frames 64 to 99, then silence
    // Index 35 of the second block is frame 64 + 35 = 99, the last frame.
    EXPECT_FLOAT_EQ(second[0][35], test::rampSample(99, 0));
    EXPECT_EQ(second[0][36], 0.0f);
    EXPECT_EQ(second[0][63], 0.0f);
    EXPECT_FALSE(player.isPlaying());
    // The block's end handed the toggle to the GUI thread
    GuiIdleGenerator::instance().idle();
    bool on = true;
    player.getParameter(AudioFileStreamer::PlayingParameter)->getBool(on);
    EXPECT_FALSE(on);
}

// A missing path is reported and the parameter is cleared. Playing is disabled and the file
// channel count is 0. An empty path is reported too, with nothing after the colon.
TEST_F(AudioFileStreamerTest, AMissingFileIsReportedEmptiedAndDisablesPlaying) {
    set(AudioFileStreamer::AudioFileParameter, file(1000, 1));
    const std::string missing = folder.file("gone.wav");
    set(AudioFileStreamer::AudioFileParameter, missing);
    std::string now;
    player.getParameter(AudioFileStreamer::AudioFileParameter)->getString(now);
    EXPECT_EQ(now, "");
    EXPECT_FALSE(player.getParameter(AudioFileStreamer::PlayingParameter)->isEnabled());
    EXPECT_EQ(player.fileChannels(), 0);
    set(AudioFileStreamer::AudioFileParameter, "");
    ASSERT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(notifier.messages[0].title, "Message");
    EXPECT_EQ(notifier.messages[0].text, "File not found : " + missing);
    EXPECT_EQ(notifier.messages[1].text, "File not found : ");
}

TEST_F(AudioFileStreamerTest, TheAmplitudeRampsUpAfterInitAndReadsInDecibels) {
    Parameter& amplitude = *player.getParameter(AudioFileStreamer::AmplitudeParameter);
    // The amplitude starts at 0.68129206, and its text comes from gainToText.
    EXPECT_EQ(player.getValueText(amplitude), gainToText(0.68129206f));
    amplitude.setFloat(0.0f);
    EXPECT_EQ(player.getValueText(amplitude), gainToText(0.0f));
    // Restores the default before playing, so the ramp below goes up to it.
    amplitude.setFloat(0.68129206f);

    const std::string path = folder.file("ones.wav");
    // A mono file of 1.0 samples makes each output sample equal to the gain applied.
    test::writeAudioFile(path, std::vector<float>(1000, 1.0f), 1);
    set(AudioFileStreamer::AudioFileParameter, path);
    set(AudioFileStreamer::PlayingParameter, "1");
    const auto first = block();
    EXPECT_FLOAT_EQ(first[0][0], 0.0f);
    // The gain rises linearly from 0 across the first block, so sample k gets gain * k / 64.
    // Sample 63 is 0.68129206 * 63 / 64 ≈ 0.67065.
    EXPECT_NEAR(first[0][63], 0.68129206f * 63.0f / 64.0f, 1e-5);
    // From the second block on, the full gain applies.
    EXPECT_NEAR(block()[0][0], 0.68129206f, 1e-6);
}

}  // namespace
}  // namespace sarnox
