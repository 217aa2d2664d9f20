// Tests of the step sequencer's playback: event timing, start and stop, pattern boundaries, signatures, playlist.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "engine/DspTables.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSourceManager.h"
#include "midi/MidiSequencer.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

/// A sequencer at 44100 Hz with a chosen block size, initialised.
class SequencerTest : public ::testing::Test {
protected:
    // Resets the DSP settings for tests that build their own sequencer; make resets them again
    // with its chosen block size.
    void SetUp() override { StaticDSP::reinitializeForTests(44100, 256, 512, 2); }

    // The DSP settings are reset before the sequencer is made, so both it and run use the chosen
    // block size.
    std::unique_ptr<MidiSequencer> make(int blockSize = 256) {
        StaticDSP::reinitializeForTests(44100, blockSize, 512, 2);
        auto sequencer = std::make_unique<MidiSequencer>();
        EXPECT_TRUE(sequencer->init());
        return sequencer;
    }
    // Writes a parameter and then calls notifyParameterChanged for it; the tests use this pair to
    // change tempo, steps, channel, pattern and mode.
    static void set(MidiSequencer& s, int id, float value) {
        s.setParameterFloat(id, value);
        s.notifyParameterChanged(id);
    }
    // The same write-and-notify pair, for the play switch.
    static void play(MidiSequencer& s, bool on) {
        s.setParameterBool(MidiSequencer::PlayingParameter, on);
        s.notifyParameterChanged(MidiSequencer::PlayingParameter);
    }

    /// Every event of a number of blocks as (block start + offset, status, note, velocity).
    using Timed = std::tuple<std::int64_t, int, int, int>;
    // Ticks one block at a time and turns each event's offset into an absolute sample. Block b
    // starts at b x bufferSize, so offset 136 in block 344 at 256 samples gives 88200. Every
    // offset must stay below the block size.
    static std::vector<Timed> run(MidiSequencer& s, int blocks) {
        std::vector<Timed> events;
        for (int b = 0; b < blocks; ++b) {
            s.tick();
            for (const MidiEvent& e : s.getBlockEvents()) {
                EXPECT_LT(e.sampleOffset, static_cast<std::uint32_t>(StaticDSP::bufferSize));
                events.emplace_back(std::int64_t{b} * StaticDSP::bufferSize + e.sampleOffset, e.status, e.data1,
                                    e.data2);
            }
        }
        return events;
    }
};

TEST_F(SequencerTest, At120BpmStepsFallOnTheRoundedRunningSum) {
    auto s = make();
    // Note 60 on channel 1 at steps 0, 1 and 2 (retriggered), note 64 held by ties over all 32 steps.
    for (int step = 0; step < 3; ++step) s->setStep(0, step, 60, 100);
    // Note 64 starts at step 0 and steps 1 to 31 tie it, so it sounds for the whole pattern.
    s->setStep(0, 0, 64, 90);
    for (int step = 1; step < 32; ++step) s->setStep(0, step, 64, 200);
    s->setStep(0, 0, 70, 200);  // a tie with nothing sounding does nothing
    play(*s, true);
    s->tick();
    // At 120 BPM a beat is 44100 x 60 / 120 = 22050 samples. Eight steps per beat gives 2756.25
    // samples per step, and 32 steps give 88200 per bar.
    EXPECT_FLOAT_EQ(s->getSamplesPerStep(), 2756.25f);
    EXPECT_FLOAT_EQ(s->getSamplesPerBar(), 88200.0f);
    EXPECT_EQ(s->getPatternLength(), 88200);

    std::vector<std::tuple<std::uint32_t, int, int>> pattern;
    // Every event here is a note-on on channel 1 (0x90); the ones with velocity 0 act as
    // note-offs.
    for (const MidiEvent& e : s->getPatternEvents()) {
        EXPECT_EQ(e.status, 0x90);
        pattern.emplace_back(e.position, e.data1, e.data2);
    }
    const std::vector<std::tuple<std::uint32_t, int, int>> expected = {
        {0, 60, 100},    {0, 64, 90},     {2755, 60, 0},  {2756, 60, 100},
        {5511, 60, 0},   {5512, 60, 100}, {8268, 60, 0},  // step 3 starts at 8268.75 rounded to 8269
        {88199, 64, 0}};
    // Step starts are rounded from the running sum, so 2756.25 gives 2756 and 8268.75 gives 8269.
    // Each note-off of the retriggered note 60 lies one sample before the next start, and the tied
    // note 64 ends on the last sample, 88199.
    EXPECT_EQ(pattern, expected);
}

TEST_F(SequencerTest, PatternEventsComeInTimeOrderForAFullBank) {
    auto s = make();
    // Two thirds of the 16 x 32 x 128 = 65536 slots hold a note. Events from sixteen channels
    // therefore share step positions and have to be merged into time order.
    for (int channel = 0; channel < 16; ++channel) {
        for (int step = 0; step < 32; ++step) {
            for (int note = 0; note < 128; ++note) s->setStep(channel, step, note, (step + note) % 3 ? 100 : 0);
        }
    }
    play(*s, true);
    s->tick();
    const MidiEventList& events = s->getPatternEvents();
    EXPECT_GT(events.size(), 60000u);
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                               [](const MidiEvent& a, const MidiEvent& b) { return a.position < b.position; }));
}

TEST_F(SequencerTest, StartPlaysInTheSameBlockAndStopSendsExactlyThePanicEvents) {
    auto s = make();
    s->setStep(0, 0, 60, 100);
    s->setStep(0, 4, 60, 0);
    s->tick();
    // Without a play request, a block sends nothing.
    EXPECT_TRUE(s->getBlockEvents().empty());
    play(*s, true);
    EXPECT_TRUE(s->isPlaying());
    s->tick();
    ASSERT_EQ(s->getBlockEvents().size(), 1u);
    // The step-0 note arrives at offset 0 of the very block in which play was first seen.
    EXPECT_EQ(s->getBlockEvents()[0].sampleOffset, 0u);
    EXPECT_EQ(s->getBlockEvents()[0].data1, 60);
    EXPECT_TRUE(s->getOwnSyncInfo().playing);
    EXPECT_TRUE(s->getOwnSyncInfo().transportChanged);
    s->tick();
    // transportChanged is set only for the first playing block.
    EXPECT_FALSE(s->getOwnSyncInfo().transportChanged);

    play(*s, false);
    s->tick();
    const MidiEventList& stop = s->getBlockEvents();
    // Stopping sends exactly the 32 events of midiPanicEvents, in their order and with their
    // offsets.
    ASSERT_EQ(stop.size(), 32u);
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(stop[i].status, midiPanicEvents[i].status);
        EXPECT_EQ(stop[i].data1, midiPanicEvents[i].data1);
        EXPECT_EQ(stop[i].sampleOffset, midiPanicEvents[i].sampleOffset);
    }
    EXPECT_FALSE(s->getOwnSyncInfo().playing);
    s->tick();
    // The panic is sent once; the next stopped block is empty.
    EXPECT_TRUE(s->getBlockEvents().empty());

    // The output carries the block's events once the graph pulls the module.
    play(*s, true);
    s->tick();
    std::vector<MidiEventList> inputs, outputs(1);
    // With no inputs and one output list, the output holds the single note of the block ticked
    // just before.
    s->processMidi(inputs, outputs);
    EXPECT_EQ(outputs[0].size(), 1u);
}

TEST_F(SequencerTest, ARequestDuringAStateIsDroppedAndTheLastRequestWins) {
    auto s = make();
    s->setStep(0, 0, 60, 100);
    play(*s, true);
    play(*s, false);  // before any block: the stop wins, and a stop while stopped does nothing
    s->tick();
    EXPECT_TRUE(s->getBlockEvents().empty());
    EXPECT_FALSE(s->isRunning());
    // togglePlaying returns the new requested state. isPlaying follows at once, while isRunning
    // changes only at the next tick.
    EXPECT_TRUE(s->togglePlaying());
    s->tick();
    EXPECT_TRUE(s->isRunning());
    EXPECT_FALSE(s->togglePlaying());
    EXPECT_FALSE(s->isPlaying());
    s->tick();
    EXPECT_FALSE(s->isRunning());
}

TEST_F(SequencerTest, BoundaryInsideABlockShiftsTheNextPatternAndNeverSharesAnOffset) {
    auto s = make();
    // One held note over the whole pattern: its note-off and the next pattern's note-on meet at the boundary.
    s->setStep(0, 0, 60, 100);
    for (int step = 1; step < 32; ++step) s->setStep(0, step, 60, 255);
    play(*s, true);
    // 88200 = 344 * 256 + 136: the second pattern starts at sample 136 of block 344.
    const auto events = run(*s, 350);
    // The note-off at 88199 and the next note-on at 88200 fall at offsets 135 and 136 of block
    // 344, so they never share an offset. The ties between them add no events.
    const std::vector<Timed> expected = {{0, 0x90, 60, 100}, {88199, 0x90, 60, 0}, {88200, 0x90, 60, 100}};
    EXPECT_EQ(events, expected);
    // The sync position reads 88200, the boundary sample, and the bar start of 4.0 equals 88200 /
    // 22050 beats.
    EXPECT_DOUBLE_EQ(s->getOwnSyncInfo().samplePos, 88200.0);
    EXPECT_DOUBLE_EQ(s->getOwnSyncInfo().barStartPos, 4.0);
}

TEST_F(SequencerTest, LastNoteOffStaysInsideThePatternWhenTheRunningSumOvershoots) {
    // At 1.009 BPM the float sum of 32 steps rounds to 10489597 while the pattern lasts 10489594 samples.
    auto s = make();
    set(*s, MidiSequencer::BpmParameter, 1.009f);
    // Step values of 128 tie the note, so only its note-on and one final note-off are produced.
    s->setStep(0, 0, 60, 100);
    for (int step = 1; step < 32; ++step) s->setStep(0, step, 60, 128);
    play(*s, true);
    s->tick();
    ASSERT_EQ(s->getPatternLength(), 10489594);
    ASSERT_EQ(s->getPatternEvents().size(), 2u);
    // The rounded running sum would end 3 samples later, at 10489597. The last note-off is placed
    // at length - 1 = 10489593 instead.
    EXPECT_EQ(s->getPatternEvents()[1].position, 10489593u);
    EXPECT_EQ(s->getPatternEvents()[1].data2, 0);
}

TEST_F(SequencerTest, ManyPatternBoundariesInOneBlockAreAllPlayed) {
    StaticDSP::reinitializeForTests(8000, 256, 512, 2);
    auto s = std::make_unique<MidiSequencer>();
    ASSERT_TRUE(s->init());
    set(*s, MidiSequencer::BpmParameter, 999.999f);
    set(*s, MidiSequencer::StepsParameter, 1.0f);
    // At 8000 Hz and 999.999 BPM a beat is 8000 x 60 / 999.999 ≈ 480.0005 samples. One step is an
    // eighth of that, so the pattern lasts 60 samples.
    s->setStep(0, 0, 60, 100);
    play(*s, true);
    const auto events = run(*s, 4);
    // A 60-sample pattern: a note-on every 60 samples and a note-off one sample before each next one.
    std::vector<Timed> expected;
    // Four blocks cover 1024 samples. That gives 18 note-ons, at 0, 60, ..., 1020, and 17
    // note-offs, at 59, ..., 1019; the off for the note at 1020 would fall at 1079.
    for (std::int64_t start = 0; start < 1024; start += 60) {
        expected.emplace_back(start, 0x90, 60, 100);
        if (start + 59 < 1024) expected.emplace_back(start + 59, 0x90, 60, 0);
    }
    EXPECT_EQ(events, expected);
}

TEST_F(SequencerTest, ChangesOfTempoAndChannelPatternActFromTheNextPattern) {
    auto s = make();
    s->setStep(20, 0, 50, 100);  // pattern index 20, which no channel plays yet
    s->setStep(2, 0, 60, 100);  // what channel 3 plays at construction
    play(*s, true);
    s->tick();
    ASSERT_EQ(s->getBlockEvents().size(), 1u);
    // 0x92 is a note-on on the third MIDI channel, which plays pattern index 2 by default.
    EXPECT_EQ(s->getBlockEvents()[0].status, 0x92);
    set(*s, MidiSequencer::ChannelParameter, 3.0f);
    set(*s, MidiSequencer::FirstChannelSequenceParameter + 2, 21.0f);
    // With channel 3 selected, SequenceParameter shows that channel's value. The value counts
    // patterns from 1, so 21 stores pattern index 20.
    float shown = 0;
    s->getParameter(MidiSequencer::SequenceParameter)->getFloat(shown);
    EXPECT_EQ(shown, 21.0f);
    EXPECT_EQ(s->getSeqPlaying(2), 20);
    set(*s, MidiSequencer::BpmParameter, 240.0f);
    // The new tempo waits for the next pattern, so the running one still lasts 88200 samples.
    EXPECT_EQ(s->getPatternLength(), 88200);
    // Together with the tick above, 345 blocks cover 88320 samples, which passes the boundary at
    // 88200.
    const auto events = run(*s, 344);  // to the end of the first pattern (block 345 holds its boundary)
    ASSERT_FALSE(events.empty());
    const Timed& last = events.back();
    EXPECT_EQ(std::get<2>(last), 50);  // channel 3 now plays pattern index 20, at 240 BPM
    EXPECT_EQ(std::get<1>(last), 0x92);
    // At 240 BPM the next pattern is half as long: 44100 samples.
    EXPECT_EQ(s->getPatternLength(), 44100);
}

TEST_F(SequencerTest, SignatureOfEveryStepCount) {
    // Most step counts give steps/32 in lowest terms, such as 12 giving 3/8 and 30 giving 15/16.
    // 16 gives 2/4 rather than 1/2, 32 gives 4/4, and the counts 0, 33 and -3 also fall back to
    // 4/4.
    const std::map<int, std::pair<int, int>> expected = {
        {1, {1, 32}},  {2, {1, 16}},  {3, {3, 32}},  {4, {1, 8}},   {5, {5, 32}},  {6, {3, 16}},  {8, {1, 4}},
        {10, {5, 16}}, {12, {3, 8}},  {16, {2, 4}},  {20, {5, 8}},  {24, {3, 4}},  {28, {7, 8}},  {30, {15, 16}},
        {31, {31, 32}}, {32, {4, 4}}, {0, {4, 4}},   {33, {4, 4}},  {-3, {4, 4}}};
    for (const auto& [steps, signature] : expected) {
        SyncInfo info;
        MidiSequencer::stepsToSignature(steps, info);
        EXPECT_EQ(std::make_pair(info.timeSigNumerator, info.timeSigDenominator), signature) << steps << " steps";
    }
}

TEST_F(SequencerTest, SixteenStepsLastHalfABarAndShowTwoFour) {
    auto s = make();
    set(*s, MidiSequencer::StepsParameter, 16.0f);
    s->setStep(0, 16, 60, 100);  // outside the 16 steps: never heard
    play(*s, true);
    s->tick();
    // 16 steps of 2756.25 samples make 44100, half the 32-step bar.
    EXPECT_EQ(s->getPatternLength(), 44100);
    EXPECT_TRUE(s->getPatternEvents().empty());
    EXPECT_EQ(s->getOwnSyncInfo().timeSigNumerator, 2);
    EXPECT_EQ(s->getOwnSyncInfo().timeSigDenominator, 4);
    EXPECT_DOUBLE_EQ(s->getOwnSyncInfo().tempo, 120.0);
}

TEST_F(SequencerTest, PlaylistLoopsBetweenStartAndEnd) {
    auto s = make();
    s->resizePlayList(6);
    for (int i = 0; i < 6; ++i) {
        PlayListEvent event = PlayListEvent::silent(120.0f, 1);  // 2756-sample patterns
        // Event i sends channel 1 to pattern i, whose only note is 40 + i, so each heard note
        // identifies its event.
        event.patterns[0] = i;
        ASSERT_TRUE(s->setPlayListEvent(i, event));
        s->setStep(i, 0, 40 + i, 100);
    }
    ASSERT_TRUE(s->setPlayListEnd(5));
    // Start 3 and end 5 count from 1, so the loop plays the events at indexes 2, 3 and 4.
    ASSERT_TRUE(s->setPlayListStart(3));
    ASSERT_TRUE(s->setPlayListEnd(5));
    set(*s, MidiSequencer::PlaylistModeParameter, 1.0f);
    play(*s, true);
    std::vector<int> notes;
    // 90 blocks are 23040 samples, about eight 2756-sample patterns, which is enough for the seven
    // notes compared. Note-offs (velocity 0) are skipped.
    for (const Timed& e : run(*s, 90)) {
        if (std::get<3>(e) > 0) notes.push_back(std::get<2>(e) - 40);
    }
    ASSERT_GE(notes.size(), 7u);
    notes.resize(7);
    EXPECT_EQ(notes, (std::vector<int>{2, 3, 4, 2, 3, 4, 2}));
}

TEST_F(SequencerTest, EmptyPlaylistAndHostileValuesPlaySilenceInsideTheBank) {
    auto s = make();
    s->setStep(63, 0, 60, 100);
    s->resizePlayList(0);
    set(*s, MidiSequencer::PlaylistModeParameter, 1.0f);
    play(*s, true);
    // With no events, playlist mode plays nothing for 400 blocks.
    EXPECT_TRUE(run(*s, 400).empty());
    // Out-of-range values from a layout are held: pattern 1000 is silence, -7 is pattern 0.
    s->setCustomData("playListSize", "2");
    s->setCustomData("playList", "1000,-7,63,63,63,63,63,63,63,63,63,63,63,63,63,63,1e30,999\n"
                                 "63,63,63,63,63,63,63,63,63,63,63,63,63,63,63,63,nan,-4\n");
    s->setCustomData("playListEndEvent", "99");
    s->customDataRestored();
    const PlayListEvent* first = s->getPlayListEvent(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->patterns[0], 64);
    EXPECT_EQ(first->patterns[1], 0);
    // A tempo of 1e30 is held to 999.999 BPM and 999 steps to 32. In the second event, nan gives
    // 120 BPM and -4 gives 1 step.
    EXPECT_FLOAT_EQ(first->bpm, 999.999f);
    EXPECT_EQ(first->steps, 32);
    EXPECT_FLOAT_EQ(s->getPlayListEvent(1)->bpm, 120.0f);
    EXPECT_EQ(s->getPlayListEvent(1)->steps, 1);
    // The end text 99 is held to the two events.
    EXPECT_EQ(s->getPlayListEnd(), 2);
    const auto events = run(*s, 600);  // past the boundary at 176400
    EXPECT_FALSE(events.empty());
    // Only pattern 63 has a note, 60, and channels on pattern 0 or the silent 64 add nothing, so
    // every event is note 60.
    for (const Timed& e : events) EXPECT_EQ(std::get<2>(e), 60);
}

TEST_F(SequencerTest, ResetStateRestartsThePlaylistOnlyInPlaylistMode) {
    auto s = make();
    set(*s, MidiSequencer::PlaylistModeParameter, 1.0f);
    ASSERT_TRUE(s->setPlayListStart(3));
    play(*s, true);
    s->tick();
    EXPECT_EQ(s->getPlayListPosition(), 3);  // one past the event playing (index 2)
    EXPECT_EQ(s->getOwnSyncInfo().sourcePosition, 3);
    {
        EngineLockGuard guard;
        s->resetState();
    }
    // After the reset the position is back at the start event's index, 2, and the sequencer keeps
    // running.
    EXPECT_EQ(s->getPlayListPosition(), 2);
    EXPECT_TRUE(s->isRunning());
}

TEST_F(SequencerTest, InactiveModuleDoesNotAdvanceButStillTicksItsFollowers) {
    auto s = make();
    s->setStep(0, 0, 60, 100);
    play(*s, true);
    s->setActive(false);
    s->tick();
    // While inactive, the module does not start on the play request.
    EXPECT_FALSE(s->isRunning());
    s->setActive(true);
    s->tick();
    // Once active again, the pending play starts and the step-0 note arrives.
    EXPECT_EQ(s->getBlockEvents().size(), 1u);
    const auto& ticked = SyncSourceManager::instance().getTickedSources();
    // The module is still listed among the sources SyncSourceManager records as ticked.
    EXPECT_NE(std::find(ticked.begin(), ticked.end(), static_cast<SyncSource*>(s.get())), ticked.end());
}

TEST_F(SequencerTest, BlocksAndRendersNeitherAllocateNorLock) {
    auto s = make(64);
    for (int channel = 0; channel < 16; ++channel) {
        for (int step = 0; step < 32; ++step) {
            for (int note = 0; note < 128; note += 3) s->setStep(channel, step, note, step % 2 ? 0 : 100);
        }
    }
    set(*s, MidiSequencer::StepsParameter, 1.0f);
    set(*s, MidiSequencer::BpmParameter, 999.0f);
    // 64-sample blocks and a one-step pattern at 999 BPM (about 331 samples) put roughly 38
    // pattern boundaries inside the 200 watched blocks of 12800 samples.
    play(*s, true);
    test::RealtimeWatch watch;
    for (int b = 0; b < 200; ++b) {
        BlockLockGuard block;
        // Each tick runs under a block lock, and the guard must actually hold it.
        ASSERT_TRUE(block.ownsLock());
        s->tick();
    }
    // The watch spans all 200 ticks, so any allocation or lock taken inside them fails the test.
    EXPECT_TRUE(watch.clean());
}

}  // namespace
}  // namespace sarnox
