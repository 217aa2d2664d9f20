// MIDI stream processors edited on the GUI thread while blocks run: the switcher's selection, the transposer's pairs.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "midi/MIDITranspose.h"
#include "midi/MidiStreamTestRig.h"
#include "midi/MidiSwitcher.h"
#include "support/BlockThread.h"

namespace sarnox {
namespace {

using test::BlockThread;

// Block length in samples; the processing callback divides its time by this to number blocks, so
// the block starting at sample 640 is block 10.
constexpr int block = 64;

/// Whether exactly one mode parameter reads 0 (process), and it is the active output's.
bool exactlyTheActiveOutputProcesses(const MidiSwitcher& switcher) {
    // Counts every output whose mode reads 0; `which` keeps the last such output, and it only
    // matters when the count comes out as exactly 1.
    int processing = 0;
    int which = -1;
    for (int k = 0; k < MidiSwitcher::outputCount; ++k) {
        // Starts at -1, so a read that leaves `mode` untouched is never counted as processing.
        float mode = -1.0f;
        switcher.getParameter(MidiSwitcher::modeParameterId(k))->getFloat(mode);
        if (mode == 0.0f) {
            ++processing;
            which = k;
        }
    }
    return processing == 1 && which == switcher.getActiveOutput();
}

// The processing thread routes blocks while this thread changes the selection through parameters,
// and both threads check that exactly the active output is in process mode.
TEST(MidiStreamThreadTest, SwitcherSelectionsFromBothThreadsLeaveOneOutputAndRouteEachBlockWhole) {
    test::MidiStreamRig<MidiSwitcher> rig;
    MidiSwitcher& switcher = rig.module;
    // Capacity is reserved before the thread starts, so the three-event assign and the per-output
    // clears in each block stay within it.
    rig.source.emit().reserve(4);
    std::vector<MidiEventList> outputs(16);
    for (MidiEventList& list : outputs) list.reserve(16);

    std::atomic<int> broken{0};
    BlockThread processing(block, [&](std::int64_t timeSamples) {
        // A note, a program change, a note: the first goes to the output active before the change.
        const int target = static_cast<int>((timeSamples / block) % 16);
        // The program change's data1 picks the target. Only the note after it, 61, is expected as
        // the last event on that target, which checks that the block is split at the change.
        rig.source.emit().assign({test::noteOn(60), test::message(0xC0, target), test::noteOn(61)});
        for (MidiEventList& list : outputs) list.clear();
        // All 16 outputs are pulled for the same block time, and each output's list was cleared
        // just before.
        for (std::uint16_t k = 0; k < 16; ++k)
            switcher.getOutputBuffer(k, timeSamples, nullptr, &outputs[k], nullptr, nullptr);
        if (!exactlyTheActiveOutputProcesses(switcher)) broken.fetch_add(1);
        // Fails when the targeted output got no events, or when its last event is not the note
        // that followed the program change.
        if (outputs[static_cast<std::size_t>(target)].empty() ||
            outputs[static_cast<std::size_t>(target)].back().data1 != 61)
            broken.fetch_add(1);
    });

    // Even rounds set the active output to round % 16; odd rounds put output round % 16 into
    // process mode (0). Both are edits the switcher has to reconcile with the single active
    // output.
    for (int round = 0; round < 300; ++round) {
        if (round % 2 == 0) rig.set(MidiSwitcher::ActiveOutputParameter, static_cast<float>(round % 16));
        else rig.set(MidiSwitcher::modeParameterId(round % 16), 0.0f);
        // The guard holds the engine lock for the rest of this round's body, so the invariant is
        // checked under the lock once after every edit.
        EngineLockGuard guard;
        if (!exactlyTheActiveOutputProcesses(switcher)) broken.fetch_add(1);
    }
    // Lets the processing thread run blocks (20 here) before it is stopped, so failures counted on
    // either thread end up in `broken`.
    processing.waitForBlocks(20);
    processing.stop();
    EXPECT_EQ(broken.load(), 0);
}

// Each note is started in one block and ended in the next, while this thread keeps changing the
// shift. Every note-off must carry the note number its note-on was sent as.
TEST(MidiStreamThreadTest, TransposerNoteOffsFollowTheirNoteOnsWhileTheShiftChanges) {
    test::MidiStreamRig<MIDITranspose> rig;
    rig.source.emit().reserve(4);
    MidiEventList out;
    out.reserve(16);
    // Indexed by input note, this holds the output note of that note's last note-on. Only the
    // processing callback reads or writes it.
    std::vector<std::uint8_t> sentAs(128, 0);
    std::atomic<int> broken{0};
    BlockThread processing(block, [&](std::int64_t timeSamples) {
        // Even blocks start a note, odd blocks end it.
        const int note = static_cast<int>((timeSamples / (2 * block)) % 128);
        const bool start = (timeSamples / block) % 2 == 0;
        rig.source.emit().assign(1, start ? test::noteOn(note) : test::noteOff(note));
        out.clear();
        rig.module.getOutputBuffer(0, timeSamples, nullptr, &out, nullptr, nullptr);
        // Each block must give exactly one event with a valid note number. On failure the early
        // return skips the pairing check, so a bad note is never recorded in `sentAs`.
        if (out.size() != 1 || out[0].data1 > 127) {
            broken.fetch_add(1);
            return;
        }
        if (start) sentAs[static_cast<std::size_t>(note)] = out[0].data1;
        else if (out[0].data1 != sentAs[static_cast<std::size_t>(note)]) broken.fetch_add(1);
    });
    for (int round = 0; round < 400; ++round) {
        // Transpose sweeps -127 to 127 semitones (round % 255 - 127), and detune sweeps -50 to 50
        // cents (round % 101 - 50).
        rig.set(MIDITranspose::TransposeParameter, static_cast<float>(round % 255 - 127));
        rig.set(MIDITranspose::DetuneParameter, static_cast<float>(round % 101 - 50));
    }
    processing.waitForBlocks(20);
    processing.stop();
    EXPECT_EQ(broken.load(), 0);
}

}  // namespace
}  // namespace sarnox
