// The streaming thread against a running processing thread: files switched, restarts, recordings and deletions.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "platform/AppConfig.h"
#include "io/audiofile/AudioFileOutput.h"
#include "io/audiofile/AudioFileStreamer.h"
#include "io/audiofile/SampleBuffer.h"
#include "io/audiofile/StreamedAudioFile.h"
#include "io/audiofile/Streamer.h"
#include "support/BlockThread.h"
#include "support/RealtimeCheck.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

// Sets the parameter from its string form and then tells the module it changed. Every parameter
// change in these tests goes through here, so the module sees the new value before it is notified.
void set(Gizmol& module, int id, const std::string& value) {
    module.getParameter(id)->setString(value);
    module.notifyParameterChanged(id);
}

TEST(StreamerThreadTest, FilesSwitchedAndModulesDeletedWhilePlayingAndRecording) {
    test::TempDir folder;
    test::RecordingNotifier notifier;
    test::TestGraph settings{64};  // DSP settings for the modules
    const std::string a = folder.file("a.wav"), b = folder.file("b.wav");
    test::writeRampFile(a, 200000, 2);
    test::writeRampFile(b, 3000, 1);  // short: replays from memory
    // Set before any player or recorder is made. The entry is deleted only after every module is
    // gone and the streamer has gone idle.
    AppConfig::instance().writeLong("Streamer/BufferSize", 4096);

    // Entries are added and removed only while an EngineLockGuard is held, so the block thread
    // never walks the vector while it changes.
    std::vector<std::unique_ptr<AudioFileStreamer>> players;  // walked by blocks under the engine lock
    auto recorder = std::make_unique<AudioFileOutput>(2);
    ASSERT_TRUE(recorder->init());
    // Each player is initialised before the lock is taken; the guard covers only the push_back.
    for (int i = 0; i < 2; ++i) {
        auto player = std::make_unique<AudioFileStreamer>();
        ASSERT_TRUE(player->init());
        EngineLockGuard guard;
        players.push_back(std::move(player));
    }

    test::RealtimeWatch watch;
    // Each 64-sample block pulls channel 0 of every player and then ticks the recorder with the
    // block's time. The pulled pointer is never read: only the pull is exercised.
    test::BlockThread blocks(64, [&](std::int64_t time) {
        for (auto& player : players) {
            float* out = nullptr;
            player->getOutputBuffer(0, time, &out, nullptr, nullptr, nullptr);
        }
        recorder->tick(time);
    });

    // Round r drives player r % 2. Rounds with r % 3 == 0 load the short file b, the others the
    // long file a, and every round sets Playing. For example, round 3 plays b on player 1 and
    // stops the recording.
    for (int round = 0; round < 40; ++round) {
        AudioFileStreamer& player = *players[static_cast<size_t>(round) % players.size()];
        set(player, AudioFileStreamer::AudioFileParameter, round % 3 == 0 ? b : a);
        set(player, AudioFileStreamer::PlayingParameter, "1");
        // Recording starts at rounds 0, 5, …, 35, each into its own recN.wav. It stops at rounds
        // 3, 8, …, 38, so each of the eight files gets three rounds.
        if (round % 5 == 0) {
            set(*recorder, AudioFileOutput::FileParameter, folder.file("rec" + std::to_string(round) + ".wav"));
            set(*recorder, AudioFileOutput::RecordingParameter, "1");
        }
        if (round % 5 == 3) set(*recorder, AudioFileOutput::RecordingParameter, "0");
        // Rounds 7, 15, 23, 31 and 39 replace the front player. It leaves the vector under the
        // lock but is destroyed outside it, and its replacement is initialised before being pushed
        // under a new lock.
        if (round % 8 == 7) {
            // Take one player out of the blocks and delete it while the other plays
            std::unique_ptr<AudioFileStreamer> gone;
            {
                EngineLockGuard guard;
                gone = std::move(players.front());
                players.erase(players.begin());
            }
            gone.reset();
            auto fresh = std::make_unique<AudioFileStreamer>();
            ASSERT_TRUE(fresh->init());
            EngineLockGuard guard;
            players.push_back(std::move(fresh));
        }
        // One GUI idle pass per round, then three blocks, so the parameter changes and the blocks
        // interleave.
        GuiIdleGenerator::instance().idle();
        blocks.waitForBlocks(3);
    }
    // The block thread is stopped before the watch is read, so no realtime work is still running
    // when it is checked.
    blocks.stop();
    EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations, first of " << watch.firstAllocationBytes()
                               << " bytes; " << watch.lockCalls() << " engine lock calls";

    // Players and recorder are destroyed and the streamer drained before the recordings are
    // opened.
    players.clear();
    recorder.reset();
    Streamer::instance().waitUntilIdle();
    AppConfig::instance().deleteEntry("Streamer/BufferSize");
    // Rounds 0, 5, …, 35 give eight files. Each must open and hold a whole number of 64-sample
    // blocks.
    for (int round = 0; round < 40; round += 5) {
        SF_INFO info{};
        SNDFILE* file = sf_open(folder.file("rec" + std::to_string(round) + ".wav").c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << round;
        EXPECT_EQ(info.frames % 64, 0);
        sf_close(file);
    }
    EXPECT_TRUE(notifier.messages.empty());
}

// Uses a streamer of the test's own. The GUI thread seeks while the block thread walks the buffers
// it is handed.
TEST(StreamerThreadTest, ThePlayingSideNeverWaitsWhileTheGuiSeeksAndTheThreadReads) {
    test::TempDir folder;
    const std::string path = folder.file("long.wav");
    test::writeRampFile(path, 300000, 1);
    Streamer streamer;
    StreamedAudioFile* file = streamer.openRead(path, 2048, 3);

    test::RealtimeWatch watch;
    SampleBuffer* held = nullptr;
    int position = 0;
    long wrong = 0;
    test::BlockThread blocks(64, [&](std::int64_t) {
        // A new buffer is fetched when none is held or the held one is used up. The new one starts
        // where the held one ended: offset 4096 with fill 2048 asks for 6144. The modulo wraps the
        // request back to 0 at the file's end.
        if (!held || position >= held->getFill()) {
            const int next = held ? held->getOffset() + held->getFill() : 0;
            // The held buffer is released before the next one is asked for.
            if (held) held->release();
            held = streamer.getBuffer(file, next % 300000);
            position = 0;
        }
        // Every sample handed out is the file's or silence
        const float sample = held->data()[position];
        // A sample counts as wrong only when it is non-zero and off the ramp by more than 1e-6, so
        // silence passes.
        const float expected = test::rampSample(held->getOffset() + position, 0);
        if (sample != 0.0f && std::abs(sample - expected) > 1e-6f) ++wrong;
        // Advances one 64-sample block, clamped to the fill, so reaching the end triggers a fetch
        // in the next block.
        position = std::min(position + 64, held->getFill());
    });
    for (int i = 0; i < 30; ++i) {
        // Seeks to (i × 7919) % 250000, e.g. 7919 for i = 1 and 229651 for i = 29, every five
        // blocks.
        file->seek((i * 7919) % 250000);
        blocks.waitForBlocks(5);
    }
    blocks.stop();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations";
    // The block thread has stopped, so the last buffer is released here, before the file is
    // closed.
    if (held) held->release();
    streamer.closeFile(file);
    streamer.waitUntilIdle();
}

}  // namespace
}  // namespace sarnox
