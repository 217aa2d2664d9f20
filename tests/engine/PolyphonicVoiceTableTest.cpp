// Tests of the voice records: allocation order, stealing, protection, retrigger, release, events that reach no voice.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/PolyphonicVoiceTable.h"
#include "engine/StaticDSP.h"
#include "support/MidiTestEvents.h"

namespace sarnox {
namespace {

using test::controller;
using test::noteOff;
using test::noteOn;

// Tests the voice records table directly, without a graph. distribute spreads a block's MIDI
// events over the records, taking a block start time that each event's sample offset is added to.
// chooseVoiceToSteal picks a victim, blockEnded reports whether a voice fell silent, and runs and
// freeVoices tell which records play and which are free. The fixture resets the static DSP state
// before each test and keeps one VoiceSettings that each test adjusts.
class PolyphonicVoiceTableTest : public ::testing::Test {
protected:
    // Fixed values give every test the same shared DSP state, whatever ran before.
    void SetUp() override { StaticDSP::reinitializeForTests(44100, 64, 512, 2); }

    // The records holding a note, as (record, note) pairs in record order.
    static std::vector<std::pair<int, int>> notes(const PolyphonicVoiceTable& table) {
        // A note of -1 marks a record holding no note; such records are left out.
        std::vector<std::pair<int, int>> held;
        for (int i = 0; i < table.recordCount(); ++i)
            if (table.record(i).note != -1) held.emplace_back(i, table.record(i).note);
        return held;
    }

    static const MidiEventList& eventsOf(const PolyphonicVoiceTable& table, int i) {
        // Only the record's first MIDI input is returned; the all-notes-off test checks that a
        // second input stays empty.
        return table.record(i).events.front();
    }

    // Each test sets protection, priority and retrigger as it needs; anything left unset keeps the
    // VoiceSettings default.
    VoiceSettings settings;
};

TEST_F(PolyphonicVoiceTableTest, NotesTakeTheHighestFreeVoiceFirstAndOneIsHeldForStealing) {
    // The second argument is the number of MIDI inputs per record, as the all-notes-off test with
    // two inputs shows.
    PolyphonicVoiceTable table(3, 1);  // two clones and voice 0
    settings.protection = NoteProtection::None;
    settings.priority = StealingPriority::Oldest;

    // Start time is block start plus offset: 60 gets 0 + 0 = 0 on record 2, and 62 gets 0 + 8 = 8
    // on record 1.
    table.distribute({noteOn(60, 100, 0), noteOn(62, 100, 8)}, 0, settings);
    EXPECT_EQ(notes(table), (std::vector<std::pair<int, int>>{{1, 62}, {2, 60}}));
    EXPECT_EQ(table.record(2).state, VoiceState::Playing);
    EXPECT_EQ(table.record(2).startTimeSamples, 0);
    EXPECT_EQ(table.record(1).startTimeSamples, 8);
    // Record 0 stays free as the reserve that a new note starts on while the stolen voice
    // releases.
    EXPECT_EQ(table.freeVoices(), std::vector<int>{0});

    // The third note steals the oldest (60 on record 2) and starts on the reserve, record 0.
    table.distribute({noteOn(64, 90, 4)}, 64, settings);
    EXPECT_EQ(table.record(0).note, 64);
    // 64 + 4 = 68, the block start plus the event's offset.
    EXPECT_EQ(table.record(0).startTimeSamples, 68);
    EXPECT_EQ(table.record(0).velocity, 90);
    // The stolen record gets a note-off for its own note and moves to Released, while record 1
    // gets no events.
    EXPECT_EQ(table.record(2).state, VoiceState::Released);
    ASSERT_EQ(eventsOf(table, 2).size(), 1u);
    EXPECT_EQ(eventsOf(table, 2)[0].status, 0x80);
    EXPECT_EQ(eventsOf(table, 2)[0].data1, 60);
    EXPECT_TRUE(eventsOf(table, 1).empty());
    EXPECT_TRUE(table.freeVoices().empty());

    // A fourth note finds no free record: dropped.
    table.distribute({noteOn(65, 90)}, 128, settings);
    // No record receives the dropped note-on, and the held notes stay where they were.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(eventsOf(table, i).empty()) << i;
    EXPECT_EQ(notes(table), (std::vector<std::pair<int, int>>{{0, 64}, {1, 62}, {2, 60}}));

    // Once the stolen voice has fallen silent it is free again and the next note can steal.
    table.blockEnded(2, true);
    // A released voice reported silent becomes Free and loses its note.
    EXPECT_EQ(table.record(2).state, VoiceState::Free);
    EXPECT_EQ(table.record(2).note, -1);
    EXPECT_EQ(table.freeVoices(), std::vector<int>{2});
    // Taking the last free record forces a steal again, so 62 (start 8) is released ahead of 64
    // (start 68).
    table.distribute({noteOn(67, 90)}, 192, settings);
    EXPECT_EQ(table.record(2).note, 67);
    EXPECT_EQ(table.record(1).state, VoiceState::Released);  // 62 was the oldest left
}

TEST_F(PolyphonicVoiceTableTest, AStolenVoiceHearsItsNoteEndOnItsOwnChannel) {
    PolyphonicVoiceTable table(2, 1);
    settings.protection = NoteProtection::None;
    // 60 starts on channel 3 with a detune of 12.5; protection is cleared so it can be stolen.
    table.distribute({noteOn(60, 100, 0, 3, 12.5f)}, 0, settings);
    // 72 on channel 9 at offset 16 steals 60 from record 1 and starts on record 0.
    table.distribute({noteOn(72, 100, 16, 9)}, 64, settings);

    ASSERT_EQ(eventsOf(table, 1).size(), 1u);
    const MidiEvent& off = eventsOf(table, 1)[0];
    // 0x80 | 3: the note-off goes out on the stolen note's channel, with its detune and the new
    // note's offset 16.
    EXPECT_EQ(off.status, 0x83);
    EXPECT_EQ(off.data1, 60);
    EXPECT_EQ(off.detune, 12.5f);
    EXPECT_EQ(off.sampleOffset, 16u);
    EXPECT_EQ(table.record(0).channel, 9);
    // The new note-on keeps its own channel, 0x90 | 9.
    EXPECT_EQ(eventsOf(table, 0)[0].status, 0x99);
}

TEST_F(PolyphonicVoiceTableTest, EachPriorityStealsItsVoice) {
    // Three clones: three notes on records 3, 2, 1, the fourth note steals.
    // Record 3: note 48, velocity 90, start 0; record 2: note 72, velocity 30,
    // start 10; record 1: note 60, velocity 60, start 5. New note 70.
    struct Case {
        StealingPriority priority;
        // -1 means no voice is stolen and the new note is dropped.
        int stolen;
    };
    // The last case casts a value outside the named priorities, and the test expects no voice to
    // be chosen.
    const Case cases[] = {
        {StealingPriority::Arbitrary, 1},     // first in record order
        {StealingPriority::Quietest, 2},      // velocity 30
        {StealingPriority::ClosestToNew, 2},  // 72 is nearest to 70
        {StealingPriority::Oldest, 3},        // start 0
        {StealingPriority::Newest, 2},        // start 10
        {static_cast<StealingPriority>(7), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.priority));
        // A fresh table for each case, since the distribute below changes the records.
        PolyphonicVoiceTable table(4, 1);
        settings.protection = NoteProtection::None;
        settings.priority = c.priority;
        // The three note-ons fill records 3, 2 and 1 in that order, leaving record 0 as the
        // reserve.
        table.distribute({noteOn(48, 90, 0), noteOn(72, 30, 10), noteOn(60, 60, 5)}, 0, settings);
        ASSERT_EQ(notes(table), (std::vector<std::pair<int, int>>{{1, 60}, {2, 72}, {3, 48}}));
        // chooseVoiceToSteal only reports its choice; the distribute that follows must steal the
        // same record.
        EXPECT_EQ(table.chooseVoiceToSteal(70, 0.0f, settings.protection, settings.priority), c.stolen);
        table.distribute({noteOn(70, 100, 0)}, 64, settings);
        if (c.stolen >= 0) {
            EXPECT_EQ(table.record(c.stolen).state, VoiceState::Released);
            EXPECT_EQ(table.record(0).note, 70);
        } else {
            EXPECT_EQ(table.record(0).note, -1);  // dropped
        }
    }
}

TEST_F(PolyphonicVoiceTableTest, StartTimesKeepAllSixtyFourBits) {
    // One note starts just before sample 2^32, two just after: the oldest is the first.
    PolyphonicVoiceTable table(4, 1);
    settings.protection = NoteProtection::None;
    settings.priority = StealingPriority::Oldest;
    // 2^32 - 64 = 4294967232, so note 50 starts at 4294967242 while 52 and 54 start at 2^32 and
    // 2^32 + 5; start times cut to 32 bits would make 50 look newest.
    const std::int64_t beforeWrap = (std::int64_t{1} << 32) - 64;
    table.distribute({noteOn(50, 100, 10)}, beforeWrap, settings);
    table.distribute({noteOn(52, 100, 0), noteOn(54, 100, 5)}, beforeWrap + 64, settings);
    EXPECT_EQ(table.record(3).startTimeSamples, beforeWrap + 10);
    // Oldest picks 50 on record 3, and Newest picks 54 on record 1, started 5 samples after 52.
    EXPECT_EQ(table.chooseVoiceToSteal(60, 0.0f, NoteProtection::None, StealingPriority::Oldest), 3);
    EXPECT_EQ(table.chooseVoiceToSteal(60, 0.0f, NoteProtection::None, StealingPriority::Newest), 1);
}

TEST_F(PolyphonicVoiceTableTest, TiesGoToTheFirstCandidate) {
    PolyphonicVoiceTable table(4, 1);
    settings.protection = NoteProtection::None;
    settings.priority = StealingPriority::Quietest;
    table.distribute({noteOn(50, 127), noteOn(52, 127), noteOn(54, 127)}, 0, settings);
    // All three notes share velocity 127 and start 0, so both priorities tie and the lowest
    // record, 1, wins.
    EXPECT_EQ(table.chooseVoiceToSteal(60, 0.0f, NoteProtection::None, StealingPriority::Quietest), 1);
    EXPECT_EQ(table.chooseVoiceToSteal(60, 0.0f, NoteProtection::None, StealingPriority::Oldest), 1);
}

TEST_F(PolyphonicVoiceTableTest, ProtectionKeepsTheLowestOrHighestNote) {
    struct Case {
        NoteProtection protection;
        StealingPriority priority;
        int stolen;
    };
    // Two candidates: record 2 holds 40 (velocity 10), record 1 holds 80 (velocity 120).
    const Case cases[] = {
        {NoteProtection::None, StealingPriority::Quietest, 2},
        {NoteProtection::Lowest, StealingPriority::Quietest, 1},  // the other one, whatever the priority
        {NoteProtection::Lowest, StealingPriority::Arbitrary, 1},
        {NoteProtection::Highest, StealingPriority::Newest, 2},
        {NoteProtection::Highest, StealingPriority::Quietest, 2},
        {NoteProtection::All, StealingPriority::Quietest, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.protection));
        // Three records: the two notes fill records 2 and 1, and record 0 is the reserve.
        PolyphonicVoiceTable table(3, 1);
        settings.protection = c.protection;
        settings.priority = c.priority;
        table.distribute({noteOn(40, 10, 0), noteOn(80, 120, 1)}, 0, settings);
        // Lowest protects 40 and Highest protects 80 whatever the priority, leaving a single
        // candidate; All protects both.
        EXPECT_EQ(table.chooseVoiceToSteal(60, 0.0f, c.protection, c.priority), c.stolen);
    }

    // With a single candidate the protected note is never stolen.
    PolyphonicVoiceTable table(2, 1);
    // A lone note is both the lowest and the highest held, so Lowest protection leaves nothing to
    // steal.
    settings.protection = NoteProtection::Lowest;
    table.distribute({noteOn(40, 10)}, 0, settings);
    EXPECT_EQ(table.chooseVoiceToSteal(60, 0.0f, NoteProtection::Lowest, StealingPriority::Quietest), -1);
}

TEST_F(PolyphonicVoiceTableTest, TheFourthNoteIsDroppedWhenEveryVoiceIsProtected) {
    PolyphonicVoiceTable table(4, 1);
    settings.protection = NoteProtection::All;
    // Under All protection the fourth note-on would have to steal, finds nothing, and is dropped;
    // record 0 gets no events.
    table.distribute({noteOn(60, 100), noteOn(62, 100), noteOn(64, 100), noteOn(65, 100)}, 0, settings);
    EXPECT_EQ(notes(table), (std::vector<std::pair<int, int>>{{1, 64}, {2, 62}, {3, 60}}));
    EXPECT_EQ(table.record(0).state, VoiceState::Free);
    EXPECT_TRUE(eventsOf(table, 0).empty());
    for (int i = 1; i < 4; ++i) EXPECT_EQ(table.record(i).state, VoiceState::Playing);
    EXPECT_EQ(table.freeVoices(), std::vector<int>{0});
}

TEST_F(PolyphonicVoiceTableTest, TheSameNoteRetriggersItsVoiceAndAnotherDetuneTakesANewOne) {
    PolyphonicVoiceTable table(4, 1);
    table.distribute({noteOn(60, 100, 0, 0, 0.0f), noteOff(60, 10)}, 0, settings);
    EXPECT_EQ(table.record(3).state, VoiceState::Released);

    // A new note-on for 60 with the same detune plays record 3 again from start 64 + 3 = 67
    // instead of taking a free record.
    table.distribute({noteOn(60, 20, 3, 0, 0.0f)}, 64, settings);
    EXPECT_EQ(table.record(3).state, VoiceState::Playing);
    EXPECT_EQ(table.record(3).startTimeSamples, 67);
    EXPECT_EQ(table.record(3).velocity, 100);  // the velocity of the note-on that started it
    EXPECT_EQ(eventsOf(table, 3).size(), 1u);
    // Only record 3 is busy, so the other three records are free.
    EXPECT_EQ(table.freeVoices().size(), 3u);

    // The same note with detune 25 counts as a different note and takes the next record, 2.
    table.distribute({noteOn(60, 100, 0, 0, 25.0f)}, 128, settings);
    EXPECT_EQ(table.record(2).note, 60);
    EXPECT_EQ(table.record(2).detune, 25.0f);
    // The positive detune gives the second voice the higher frequency.
    EXPECT_GT(table.record(2).frequency, table.record(3).frequency);

    // A note-off finds the note with its detune only.
    table.distribute({noteOff(60, 0, 0, 25.0f)}, 192, settings);
    EXPECT_EQ(table.record(2).state, VoiceState::Released);
    EXPECT_EQ(table.record(3).state, VoiceState::Playing);
}

TEST_F(PolyphonicVoiceTableTest, ANoteOffForAReleasedNoteAndANoteOnWithVelocityZeroAreNoteOffs) {
    PolyphonicVoiceTable table(3, 1);
    // A note-on with velocity 0 counts as a note-off: it releases record 2, and both events still
    // reach the record.
    MidiEvent silentOn = noteOn(60, 0);
    table.distribute({noteOn(60, 100), silentOn}, 0, settings);
    EXPECT_EQ(table.record(2).state, VoiceState::Released);
    EXPECT_EQ(eventsOf(table, 2).size(), 2u);

    // A note-off for 60, already released, and one for 61, never played, reach no record.
    table.distribute({noteOff(60), noteOff(61)}, 64, settings);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(eventsOf(table, i).empty()) << i;
}

TEST_F(PolyphonicVoiceTableTest, AllNotesOffReleasesEveryRecordAndFreeOnesReturnOnce) {
    // Controllers 123 and 120 both release every record, including those that held no note.
    for (int number : {123, 120}) {
        SCOPED_TRACE(number);
        PolyphonicVoiceTable table(4, 2);
        table.distribute({noteOn(60, 100)}, 0, settings);
        table.distribute({controller(number)}, 64, settings);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(table.record(i).state, VoiceState::Released) << i;
            ASSERT_EQ(eventsOf(table, i).size(), 1u) << i;
            EXPECT_EQ(eventsOf(table, i)[0].data1, number);
            EXPECT_TRUE(table.record(i).events[1].empty());  // only the first MIDI input is fed
            // runs reports every released record as one to run.
            EXPECT_TRUE(table.runs(i, settings));
        }
        for (int i = 0; i < 4; ++i) table.blockEnded(i, true);
        // Each record appears once even though three were free before the controller; the sort is
        // needed because the order is not checked.
        std::vector<int> free = table.freeVoices();
        std::sort(free.begin(), free.end());
        EXPECT_EQ(free, (std::vector<int>{0, 1, 2, 3}));
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(table.runs(i, settings));
    }
}

TEST_F(PolyphonicVoiceTableTest, AReleasedVoiceStaysBusyUntilItIsSilent) {
    PolyphonicVoiceTable table(3, 1);
    table.distribute({noteOn(60, 100)}, 0, settings);
    table.blockEnded(2, true);  // still playing: silence means nothing
    EXPECT_EQ(table.record(2).state, VoiceState::Playing);
    table.distribute({noteOff(60)}, 64, settings);
    // false means the voice still sounds, so it stays Released and keeps running.
    table.blockEnded(2, false);
    EXPECT_EQ(table.record(2).state, VoiceState::Released);
    EXPECT_TRUE(table.runs(2, settings));
    table.blockEnded(2, true);
    EXPECT_EQ(table.record(2).state, VoiceState::Free);
    EXPECT_FALSE(table.runs(2, settings));
}

TEST_F(PolyphonicVoiceTableTest, SingleVoiceRetriggerSendsEveryNoteToVoiceZero) {
    PolyphonicVoiceTable table(2, 1);
    settings.retrigger = true;
    // With retrigger and two records, all three events go to record 0, which ends Released after
    // the note-off for 60.
    table.distribute({noteOn(60, 100, 0), noteOn(64, 100, 5), noteOff(60, 9)}, 0, settings);
    EXPECT_EQ(eventsOf(table, 0).size(), 3u);
    EXPECT_TRUE(eventsOf(table, 1).empty());
    EXPECT_EQ(table.record(0).state, VoiceState::Released);
    EXPECT_TRUE(table.runs(0, settings));
    EXPECT_FALSE(table.runs(1, settings));

    table.blockEnded(0, true);
    EXPECT_EQ(table.freeVoices(), (std::vector<int>{0, 1}));  // no second entry for record 0

    // With more voices retrigger changes nothing.
    PolyphonicVoiceTable wide(3, 1);
    // Three records: notes take records 2 and 1 as usual, so retrigger has no effect here.
    wide.distribute({noteOn(60, 100), noteOn(64, 100)}, 0, settings);
    EXPECT_EQ(wide.record(2).note, 60);
    EXPECT_EQ(wide.record(1).note, 64);
}

TEST_F(PolyphonicVoiceTableTest, OtherEventsReachNoVoice) {
    PolyphonicVoiceTable table(3, 1);
    table.distribute({noteOn(60, 100)}, 0, settings);
    MidiEvent bend;
    bend.status = 0xE0;
    bend.data1 = 0;
    bend.data2 = 100;
    MidiEvent pressure;
    pressure.status = 0xD0;
    pressure.data1 = 50;
    MidiEvent polyPressure;
    polyPressure.status = 0xA0;
    polyPressure.data1 = 60;
    MidiEvent program;
    program.status = 0xC0;
    program.data1 = 5;
    MidiEvent clock;
    clock.status = 0xF8;
    // Pitch bend, controllers 1, 64, 121 and 122, both kinds of pressure, program change and clock
    // reach no record, and the held note keeps playing.
    table.distribute({bend, controller(1, 64), controller(64, 127), controller(121), controller(122), pressure,
                      polyPressure, program, clock},
                     64, settings);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(eventsOf(table, i).empty()) << i;
    EXPECT_EQ(table.record(2).state, VoiceState::Playing);
}

}  // namespace
}  // namespace sarnox
