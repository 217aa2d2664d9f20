// The step sequencer played on a processing thread while the GUI side edits its bank, playlist and parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "midi/MidiSequencer.h"
#include "support/BlockThread.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

// Edits made on this thread interleave with ticks on the block thread. The test passes if no event
// offset reaches the 64-sample block, if at least one event plays, and if the notifier records
// nothing.
TEST(MidiSequencerThreads, EditsBetweenBlocksNeverDisturbARender) {
    StaticDSP::reinitializeForTests(8000, 64, 512, 2);
    test::RecordingNotifier notifier;
    test::TempDir folder;
    const std::string patternFile = folder.file("p.gmsd");
    // Writes a pattern file of 262208 bytes, each 0x01, which is loaded every 50th round below.
    std::ofstream(patternFile, std::ios::binary) << std::string(262208, '\x01');

    MidiSequencer sequencer;
    ASSERT_TRUE(sequencer.init());
    // Each write is followed by its change notification, so the sequencer reacts to it as it would
    // to an edit from the GUI.
    auto set = [&sequencer](int id, float value) {
        sequencer.setParameterFloat(id, value);
        sequencer.notifyParameterChanged(id);
    };
    set(MidiSequencer::BpmParameter, 999.0f);
    set(MidiSequencer::StepsParameter, 1.0f);
    set(MidiSequencer::PlayingParameter, 1.0f);

    std::atomic<long> events{0};
    std::atomic<long> offsetsOutside{0};
    // The block thread steps in blocks of 64 samples, so any event offset at or past 64 falls
    // outside the block being rendered.
    test::BlockThread thread(64, [&](std::int64_t) {
        sequencer.tick();
        for (const MidiEvent& e : sequencer.getBlockEvents()) {
            if (e.sampleOffset >= 64) offsetsOutside.fetch_add(1);
        }
        // The counters are atomics because the block thread writes them and this thread reads them
        // after stop().
        events.fetch_add(static_cast<long>(sequencer.getBlockEvents().size()));
    });

    // Every edit is driven by the round number. Modulo 2 flips the playlist mode and the velocity,
    // modulo 7 sizes the playlist and sets its end (the size can be 0), and 64 and 128 pick the
    // step and the note.
    for (int round = 0; round < 200; ++round) {
        set(MidiSequencer::PlaylistModeParameter, static_cast<float>(round % 2));
        sequencer.resizePlayList(round % 7);
        // The playlist text mixes ordinary entries with values such as 999, 500 and 0, and is set
        // after a resize that can leave the playlist at 0 entries.
        sequencer.setCustomData("playList", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,999,1\n"
                                            "64,64,64,64,64,64,64,64,64,64,64,64,64,64,0,0,500,2\n");
        sequencer.setPlayListEnd(round % 7);
        sequencer.setPlayListStart(1);
        // Odd rounds write velocity 100 and even rounds write 0, so steps alternate between set
        // and cleared.
        sequencer.setStep(round % 64, 0, round % 128, static_cast<std::uint8_t>(round % 2 ? 100 : 0));
        sequencer.setSeqPlaying(round % 16, round % 65);
        set(MidiSequencer::FirstChannelSequenceParameter + round % 16, static_cast<float>(1 + round % 64));
        if (round % 50 == 0) sequencer.loadPattern(patternFile);
        if (round % 20 == 0) sequencer.togglePlaying();
        // Waiting for one block per round lets each batch of edits fall between two renders.
        thread.waitForBlocks(1);
    }
    // The thread is stopped before the counters are read, so no block is still adding to them.
    thread.stop();
    EXPECT_EQ(offsetsOutside.load(), 0);
    EXPECT_GT(events.load(), 0);
    EXPECT_TRUE(notifier.messages.empty());
}

}  // namespace
}  // namespace sarnox
