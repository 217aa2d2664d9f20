// The note filter, remapper, shuffler, transposer and velocity scaler, and the note creator.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/Parameter.h"
#include "midi/GizmolMIDINoteCreator.h"
#include "midi/MIDINoteRemapper.h"
#include "midi/MIDITranspose.h"
#include "midi/MidiNoteFilter.h"
#include "midi/MidiNoteShuffler.h"
#include "midi/MidiStreamRules.h"
#include "midi/MidiStreamTestRig.h"
#include "midi/MidiVelocityScaler.h"
#include "modules/ModuleTestHelpers.h"
#include "platform/Random.h"

namespace sarnox {
namespace {

using test::Bytes;
using test::bytesOf;
using test::message;
using test::MidiStreamRig;
using test::noteOff;
using test::noteOn;

// ---- Note filter ----

TEST(MidiNoteFilterTest, NotesPassByTheirToggleOnEveryChannelAndOtherMessagesAlways) {
    // The filter has one boolean parameter per note, with ids 0 to 127 equal to the note number.
    // Names pad the number to three characters and count octaves so that 60 is C5.
    MidiStreamRig<MidiNoteFilter> rig;
    EXPECT_EQ(rig.module.getParameter(60)->getName(), "C5 Note: 60");
    EXPECT_EQ(rig.module.getParameter(127)->getName(), "G10 Note:127");
    EXPECT_EQ(rig.module.getParameter(0)->getName(), "C0 Note:  0");
    // Every toggle starts off, so both the note-on and the note-off of 60 are dropped.
    EXPECT_TRUE(rig.run({noteOn(60), noteOff(60)}).empty());  // all off at first
    rig.setBool(60, true);
    // With only 60 enabled, note 60's on, off and velocity-0 on pass on any channel (0x95, 0x8F,
    // 0x9F), and notes 61 and 59 are dropped. Controller, pitch bend, program change and clock
    // pass even though their data1 is 61.
    const MidiEventList out =
        rig.run({noteOn(60, 100, 0, 5), noteOn(61), noteOff(60, 0, 15), message(0x9F, 60, 0), noteOff(59),
                 test::controller(61, 3), message(0xE0, 61, 61), message(0xC0, 61), message(0xF8, 61)});
    // The note-off from noteOff comes out with release velocity 64, and the two-byte messages
    // carry data2 0.
    EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0x95, 60, 100},
                                                {0x8F, 60, 64},
                                                {0x9F, 60, 0},
                                                {0xB0, 61, 3},
                                                {0xE0, 61, 61},
                                                {0xC0, 61, 0},
                                                {0xF8, 61, 0}}));
}

// ---- Note remapper ----

TEST(MIDINoteRemapperTest, NoteOnsAndNoteOffsNameTheTargetAtTheTimeTheyPass) {
    // Every note-on and note-off is sent as the RemapToParameter note. Non-note events such as
    // controllers keep their data1.
    MidiStreamRig<MIDINoteRemapper> rig;
    Parameter* remap = rig.module.getParameter(MIDINoteRemapper::RemapToParameter);
    EXPECT_EQ(remap->getChoices()[60], "C5 Note: 60");
    rig.set(MIDINoteRemapper::RemapToParameter, 64.0f);
    // The channel (2) is kept on both the note-on and the note-off. Only the note number is
    // replaced with 64.
    EXPECT_EQ(bytesOf(rig.run({noteOn(60, 90, 0, 2), test::controller(60, 1), noteOff(60, 0, 2)})),
              (std::vector<Bytes>{{0x92, 64, 90}, {0xB0, 60, 1}, {0x82, 64, 64}}));
    // Starts note 60 under the target 64; this block's output is not checked.
    rig.run({noteOn(60, 90)});
    rig.set(MIDINoteRemapper::RemapToParameter, 65.0f);  // while 60 is held: its note-off names 65
    // The note-off takes the target in force when it passes (65), not the one its note-on used,
    // unlike the transposer further down.
    EXPECT_EQ(bytesOf(rig.run({noteOff(60)})), (std::vector<Bytes>{{0x80, 65, 64}}));
}

// ---- Note shuffler ----

TEST(MidiNoteShufflerTest, EqualLimitsGiveThatNoteAndNoteOffsFollowTheirNoteOn) {
    // Equal limits of 60 leave a single possible note, so the shuffled output is deterministic.
    MidiStreamRig<MidiNoteShuffler> rig;
    rig.set(MidiNoteShuffler::LowestParameter, 60.0f);
    rig.set(MidiNoteShuffler::HighestParameter, 60.0f);
    // A note-on of velocity 0 (0x93 90 0) is treated as the end of the note started by the 0x93
    // note-on before it. It is mapped to 60 and keeps its status and velocity 0, while the
    // controller passes with data1 30.
    EXPECT_EQ(bytesOf(rig.run({noteOn(30, 100), noteOn(90, 50, 0, 3), test::controller(30, 30), noteOff(30),
                               message(0x93, 90, 0)})),
              (std::vector<Bytes>{{0x90, 60, 100}, {0x93, 60, 50}, {0xB0, 30, 30}, {0x80, 60, 64}, {0x93, 60, 0}}));
}

// Note-offs, and note-ons of velocity 0, that have no earlier note-on for their note produce no
// output at all.
TEST(MidiNoteShufflerTest, NoteOffsOfNotesNeverStartedAreDropped) {
    MidiStreamRig<MidiNoteShuffler> rig;
    EXPECT_TRUE(rig.run({noteOff(40), message(0x90, 41, 0)}).empty());
    const MidiEventList started = rig.run({noteOn(40)});
    ASSERT_EQ(started.size(), 1u);
    // The note-off carries whatever note its note-on was shuffled to, read back from the first
    // block's single event.
    EXPECT_EQ(bytesOf(rig.run({noteOff(40)})), (std::vector<Bytes>{{0x80, started[0].data1, 64}}));
}

TEST(MidiNoteShufflerTest, NotesStayWithinTheLimitsInEitherOrderAndTheEndsAreHalfAsLikely) {
    // Reversed limits (63, 60) must give the same range and the same distribution as (60, 63).
    for (auto [lowest, highest] : {std::pair{60.0f, 63.0f}, std::pair{63.0f, 60.0f}}) {
        MidiStreamRig<MidiNoteShuffler> rig;
        rig.set(MidiNoteShuffler::LowestParameter, lowest);
        rig.set(MidiNoteShuffler::HighestParameter, highest);
        // Seeding the shared generator fixes the draw sequence, so the tolerances below are met
        // the same way on every run.
        Random::seed(7);
        std::map<int, int> counts;
        // 60 blocks of 100 note-ons on note 12 give 6000 draws, all within the limits. No
        // note-offs are sent.
        for (int b = 0; b < 60; ++b)
            for (const MidiEvent& e : rig.run(MidiEventList(100, noteOn(12)))) ++counts[e.data1];
        // Exactly four distinct notes, 60 to 63, must appear.
        ASSERT_EQ(counts.size(), 4u);
        EXPECT_EQ(counts.begin()->first, 60);
        EXPECT_EQ(counts.rbegin()->first, 63);
        // 6000 draws: inner notes about 2000 each, the ends about 1000.
        EXPECT_NEAR(counts[60], 1000, 150);
        EXPECT_NEAR(counts[61], 2000, 200);
        EXPECT_NEAR(counts[63], 1000, 150);
    }
    // shuffledNote spreads draws from 0 to 32767 over the inclusive limits: the top draw gives the
    // highest note and draw 0 gives the lowest.
    EXPECT_EQ(shuffledNote(32767, 0, 127), 127);
    EXPECT_EQ(shuffledNote(0, 0, 127), 0);
}

// ---- Transposer ----

TEST(MIDITransposeTest, NoteOnsShiftByTransposeAndDetuneAndTheirNoteOffsFollow) {
    // Each case holds the two parameters, the input note and its own detune, and the expected
    // output note and detune.
    struct Case {
        float transpose, detune;
        int note;
        float eventDetune;
        int outNote;
        float outDetune;
    };
    // Transpose, detune and the event's detune add up in cents, and more than 50 cents past a note
    // moves to the next one. Example: 60 + 12 semitones + 30 + 40 cents = 72 and 70 cents, which
    // gives 73 and -30. Out-of-range notes wrap by 127 once and are then held to 0..127.
    const Case cases[] = {
        {12, 30, 60, 40, 73, -30},     // 70 cents: one note up, -30
        {0, -30, 60, -40, 59, 30},     // -70 cents: one note down, +30
        {0, 50, 60, 0, 60, 50},        // exactly 50 stays
        {1, 0, 127, 0, 1, 0},          // 128 wraps by 127
        {-1, 0, 0, 0, 126, 0},         // -1 wraps by 127
        {127, 0, 127, 60, 127, -40},   // 255 wraps to 128: held to 127
        {-127, 0, 0, -60, 0, 40},      // -128 wraps to -1: held to 0
        {-12, 0.4f, 64, 0, 52, 0},     // the detune is taken in whole cents
    };
    for (const Case& c : cases) {
        MidiStreamRig<MIDITranspose> rig;
        rig.set(MIDITranspose::TransposeParameter, c.transpose);
        rig.set(MIDITranspose::DetuneParameter, c.detune);
        // noteOn(note, velocity, offset, channel, detune): velocity 100 at sample 5 on channel 1,
        // with the case's event detune.
        const MidiEventList on = rig.run({noteOn(c.note, 100, 5, 1, c.eventDetune)});
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(bytesOf(on)[0], (Bytes{0x91, c.outNote, 100})) << c.transpose << " " << c.note;
        EXPECT_FLOAT_EQ(on[0].detune, c.outDetune) << c.transpose << " " << c.note;
        EXPECT_EQ(on[0].sampleOffset, 5u);
        rig.set(MIDITranspose::TransposeParameter, 3.0f);  // a later change does not move the held note's off
        // noteOff(note, offset, channel): offset 0 on channel 1, with no detune of its own.
        const MidiEventList off = rig.run({noteOff(c.note, 0, 1)});
        ASSERT_EQ(off.size(), 1u);
        // The note-off keeps its note-on's shifted note and detune even though the transpose is
        // now 3.
        EXPECT_EQ(off[0].data1, c.outNote);
        EXPECT_FLOAT_EQ(off[0].detune, c.outDetune);
    }
}

// A note-off for note 70, which was never started, passes as note 0 rather than being shifted by
// 5. Controller and pitch bend pass unchanged.
TEST(MIDITransposeTest, NoteOffsBeforeAnyNoteOnAndOtherEventsPass) {
    MidiStreamRig<MIDITranspose> rig;
    EXPECT_EQ(rig.module.getParameter(MIDITranspose::TransposeParameter)->getUnit(), "semitones");
    EXPECT_EQ(rig.module.getParameter(MIDITranspose::DetuneParameter)->getUnit(), "cents");
    EXPECT_EQ(rig.module.getNamePrefix(), "MIDI Note Transposer");
    rig.set(MIDITranspose::TransposeParameter, 5.0f);
    EXPECT_EQ(bytesOf(rig.run({noteOff(70, 0, 0, 12.0f), test::controller(70, 70), message(0xE0, 70, 70)})),
              (std::vector<Bytes>{{0x80, 0, 64}, {0xB0, 70, 70}, {0xE0, 70, 70}}));
}

// ---- Velocity scaler ----

TEST(MidiVelocityScalerTest, NoteOnVelocitiesAreScaledAndNeverTurnIntoNoteOffs) {
    // Each case holds the velocity range, the attenuation, an input velocity and the expected
    // output velocity.
    struct Case {
        float lowest, highest, attenuation;
        int in, out;
    };
    // Example with range 20..100 and attenuation 1: 64 gives 20 + 80 * 64/127 ≈ 60.3, which
    // becomes 60, and reversed limits give the same. Attenuation 0 and a zero range both give 1,
    // not 0, so a scaled note-on never becomes a note-off.
    const Case cases[] = {
        {20, 100, 1, 64, 60},  {100, 20, 1, 64, 60}, {0, 127, 0.5f, 100, 50}, {0, 127, 0, 100, 1},
        {0, 127, 1, 127, 127}, {0, 0, 1, 90, 1},     {0, 127, 1, 1, 1},
    };
    for (const Case& c : cases) {
        MidiStreamRig<MidiVelocityScaler> rig;
        rig.set(MidiVelocityScaler::LowestParameter, c.lowest);
        rig.set(MidiVelocityScaler::HighestParameter, c.highest);
        rig.set(MidiVelocityScaler::AttenuationParameter, c.attenuation);
        // Only the first note-on is scaled. The note-off, the velocity-0 note-on and the poly
        // aftertouch (0xA0) must pass unchanged.
        const MidiEventList out = rig.run({noteOn(60, c.in), noteOff(60), message(0x90, 61, 0), message(0xA0, 1, 90)});
        EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0x90, 60, c.out}, {0x80, 60, 64}, {0x90, 61, 0}, {0xA0, 1, 90}}))
            << c.lowest << " " << c.highest << " " << c.attenuation << " " << c.in;
    }
    // Limits outside 0..127 are held into range: 0..300 still gives 127 for 127, and -300..0 gives
    // the minimum 1. A NaN attenuation also gives 1.
    EXPECT_EQ(scaleVelocity(127, 0, 300, 1.0f), 127);
    EXPECT_EQ(scaleVelocity(127, -300, 0, 1.0f), 1);
    EXPECT_EQ(scaleVelocity(127, 0, 127, NAN), 1);
}

// ---- Note creator ----

/// A note creator fed by four scripted signals: frequency, amplitude, gate, trigger.
struct NoteCreatorRig {
    // Block length of 64 samples, which matches the 64-sample signals built by step.
    test::TestGraph graph{64};
    // Source channels 0 to 3 are linked in order to the creator's frequency, amplitude, gate and
    // trigger inputs.
    test::ScriptedSource& source = graph.add<test::ScriptedSource>(4);
    GizmolMIDINoteCreator& creator = graph.add<GizmolMIDINoteCreator>();

    NoteCreatorRig() {
        for (std::uint16_t k = 0; k < 4; ++k) graph.link(source, k, creator, k);
    }
    MidiEventList run() { return graph.runMidiBlock(creator); }
    /// A signal that holds `before` until sample `at`, then `after`.
    static std::vector<float> step(float before, int at, float after) {
        // Fills the block with `after`, then overwrites the first `at` samples with `before`. With
        // at = 0 the block is all `after`, and with at = 64 it is all `before`.
        std::vector<float> samples(64, after);
        for (int i = 0; i < at; ++i) samples[static_cast<std::size_t>(i)] = before;
        return samples;
    }
};

/// A scripted source whose outputs say, as the test sets them, that they hold one value per block.
class SteadyScriptedSource : public test::ScriptedSource {
public:
    // Four scripted channels, one for each creator input.
    SteadyScriptedSource() : ScriptedSource(4) {}
    // Channel ids outside 0..3 always answer not constant.
    bool isSampleOutputConstant(std::uint16_t channelId) const override { return channelId < 4 && steady[channelId]; }
    bool steadinessVaries() const override { return true; }
    bool steady[4] = {};
};

// The frequency input's long name states its range in Hz, and parameter 0 is the microtonal switch
// used further down.
TEST(GizmolMIDINoteCreatorTest, ShapeAndInputNames) {
    NoteCreatorRig rig;
    EXPECT_EQ(rig.creator.getType(), "com.sarnox.MIDINoteCreator");
    EXPECT_EQ(rig.creator.getNamePrefix(), "MIDI Note Creator");
    EXPECT_EQ(rig.creator.getInputChannels()[0].longName, "Frequency Input (Hz) [7.943, 12911.417]");
    EXPECT_EQ(rig.creator.getInputChannels()[3].longName, "Trigger");
    EXPECT_EQ(rig.creator.getParameter(0)->getName(), "Add Microtonal info to notes");
}

// Frequencies outside about 7.943..12911.417 Hz and non-finite ones give -1. 452 Hz gives 69
// because it is below 440 * 2^(1/24) ≈ 452.9, the halfway point to 70.
TEST(GizmolMIDINoteCreatorTest, FrequenciesGiveTheNearestNoteAndAmplitudesTheVelocity) {
    const std::vector<std::pair<float, int>> notes = {
        {440.0f, 69}, {452.0f, 69}, {466.16f, 70}, {8.1758f, 0}, {12543.85f, 127}, {13000.0f, -1},
        {7.0f, -1},   {0.0f, -1},   {-440.0f, -1}, {NAN, -1},     {INFINITY, -1},
        // halfway in pitch between 69 and 70 gives the upper note
        {440.0f * std::pow(2.0f, 0.5f / 12.0f) * 1.0001f, 70}};
    for (const auto& [hz, note] : notes) EXPECT_EQ(GizmolMIDINoteCreator::noteForFrequency(hz), note) << hz;
    // Amplitude is scaled by 127 with the fraction dropped and held to 0..127: 0.5 gives 63, 0.005
    // gives 0, 3 gives 127, and NaN gives 0.
    const std::vector<std::pair<float, int>> velocities = {{1.0f, 127}, {3.0f, 127}, {0.5f, 63},
                                                           {0.005f, 0}, {0.0f, 0},   {NAN, 0}};
    for (const auto& [a, v] : velocities) EXPECT_EQ(GizmolMIDINoteCreator::velocityForAmplitude(a), v) << a;
}

// The gate has to reach 1 to start a note and 0 to end it; values between do neither.
TEST(GizmolMIDINoteCreatorTest, GateStartsAndEndsTheNote) {
    NoteCreatorRig rig;
    rig.source.hold(0, 440.0f);
    rig.source.hold(1, 0.5f);
    // The gate rises at sample 10 of a block of constant frequency and amplitude, so the note-on
    // is placed at offset 10.
    rig.source.play(2, NoteCreatorRig::step(0.0f, 10, 1.0f), 1.0f);
    MidiEventList out = rig.run();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(bytesOf(out)[0], (Bytes{0x90, 69, 63}));
    EXPECT_EQ(out[0].sampleOffset, 10u);
    EXPECT_EQ(out[0].detune, 0.0f);
    EXPECT_TRUE(rig.run().empty());  // held gate: nothing more
    rig.source.play(2, NoteCreatorRig::step(0.5f, 20, 0.0f), 0.0f);  // 0.5 changes nothing, 0.0 ends it
    out = rig.run();
    ASSERT_EQ(out.size(), 1u);
    // The note ends as a note-on of velocity 0 (0x90 69 0), not as a 0x80 message, at the sample
    // where the gate falls.
    EXPECT_EQ(bytesOf(out)[0], (Bytes{0x90, 69, 0}));
    EXPECT_EQ(out[0].sampleOffset, 20u);
    EXPECT_FALSE(rig.creator.noteIsOn());
    rig.source.hold(2, 0.5f);  // a gate between 0 and 1 starts nothing
    EXPECT_TRUE(rig.run().empty());
}

TEST(GizmolMIDINoteCreatorTest, TriggerRestartsTheNoteOneSampleApart) {
    NoteCreatorRig rig;
    rig.source.hold(0, 440.0f);
    rig.source.hold(1, 1.0f);
    rig.source.hold(2, 1.0f);
    // A gate held at 1 from the block's start gives a single note-on in the first block.
    ASSERT_EQ(rig.run().size(), 1u);
    std::vector<float> frequency(64, 440.0f);
    // A trigger ends the sounding note and starts a new one a sample apart, using the frequency at
    // the trigger sample. At trigger 0 the off takes sample 0 and the on (880 Hz, note 81) sample
    // 1. At trigger 30 the off takes 29 and the on (220 Hz, note 57) 30.
    frequency[0] = 880.0f;
    frequency[30] = 220.0f;
    rig.source.play(0, frequency, 440.0f);
    std::vector<float> trigger(64, 0.0f);
    trigger[0] = trigger[30] = 1.0f;
    rig.source.play(3, trigger, 0.0f);
    const MidiEventList out = rig.run();
    EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0x90, 69, 0}, {0x90, 81, 127}, {0x90, 81, 0}, {0x90, 57, 127}}));
    EXPECT_EQ(test::offsetsOf(out), (std::vector<std::uint32_t>{0, 1, 29, 30}));
}

TEST(GizmolMIDINoteCreatorTest, LevelsSaidToHoldGiveTheEventsOfTheSampleBySampleScan) {
    // Held levels block by block, read once where their sources say they hold and sample by sample
    // where they do not: the same note messages at the same offsets.
    struct Levels {
        const char* what;
        float frequency, amplitude, gate, trigger;
    };
    // Ten blocks, each holding one set of levels for the whole block. Among them are a held
    // trigger, a NaN gate, and a gate closing together with a trigger.
    const Levels blocks[] = {
        {"gate opens", 440.0f, 0.5f, 1.0f, 0.0f},   {"held", 440.0f, 0.5f, 1.0f, 0.0f},
        {"gate closes", 440.0f, 0.5f, 0.0f, 0.0f},  {"gate between", 440.0f, 0.5f, 0.5f, 0.0f},
        {"no amplitude", 440.0f, 0.0f, 1.0f, 0.0f}, {"no note", -3.0f, 1.0f, 1.0f, 0.0f},
        {"gate opens", 880.0f, 1.0f, 1.0f, 0.0f},   {"trigger held", 880.0f, 1.0f, 1.0f, 1.0f},
        {"gate not a number", 880.0f, 1.0f, NAN, 0.0f}, {"gate closes", 880.0f, 1.0f, 0.0f, 1.0f},
    };
    // Which inputs are said to hold: all, the levels only, none.
    const std::vector<std::vector<bool>> saidSteady = {{true, true, true, true}, {false, false, true, true}, {}};
    // heard[r][b] holds the events of block b under steadiness setting r.
    std::vector<std::vector<MidiEventList>> heard;
    for (const std::vector<bool>& steady : saidSteady) {
        // A fresh graph and creator for each setting, so every run starts from the same state.
        test::TestGraph graph{64};
        SteadyScriptedSource& source = graph.add<SteadyScriptedSource>();
        GizmolMIDINoteCreator& creator = graph.add<GizmolMIDINoteCreator>();
        for (std::uint16_t k = 0; k < 4; ++k) {
            graph.link(source, k, creator, k);
            // The empty setting marks no channel as steady, because k < steady.size() is false for
            // every k.
            source.steady[k] = k < steady.size() && steady[k];
        }
        heard.emplace_back();
        for (const Levels& levels : blocks) {
            source.hold(0, levels.frequency);
            source.hold(1, levels.amplitude);
            source.hold(2, levels.gate);
            source.hold(3, levels.trigger);
            heard.back().push_back(graph.runMidiBlock(creator));
        }
    }
    // Settings 1 and 2 must match setting 0, where every channel is said to hold, in both bytes
    // and offsets for every block.
    for (std::size_t b = 0; b < std::size(blocks); ++b) {
        SCOPED_TRACE(blocks[b].what);
        for (std::size_t r = 1; r < heard.size(); ++r) {
            EXPECT_EQ(bytesOf(heard[0][b]), bytesOf(heard[r][b])) << r;
            EXPECT_EQ(test::offsetsOf(heard[0][b]), test::offsetsOf(heard[r][b])) << r;
        }
    }
    EXPECT_EQ(bytesOf(heard[0][0]), (std::vector<Bytes>{{0x90, 69, 63}}));
    EXPECT_EQ(bytesOf(heard[0][2]), (std::vector<Bytes>{{0x90, 69, 0}}));
    // 64 samples, each with a note-off and a note-on, give 128 events.
    EXPECT_EQ(heard[0][7].size(), 128u);  // a held trigger restarts the note at every sample
}

TEST(GizmolMIDINoteCreatorTest, MicrotonalOptionCarriesTheDetuneToTheNoteOff) {
    for (bool microtonal : {true, false}) {
        NoteCreatorRig rig;
        // Parameter 0 switches microtonal detune on or off, and the creator is notified as an
        // editor would.
        rig.creator.setParameterBool(0, microtonal);
        rig.creator.notifyParameterChanged(0);
        rig.source.hold(0, 452.0f);
        rig.source.hold(1, 0.005f);  // velocity 0: the note-on still goes out and the note counts as on
        rig.source.play(2, NoteCreatorRig::step(1.0f, 40, 0.0f), 0.0f);
        const MidiEventList out = rig.run();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0x90, 69, 0}, {0x90, 69, 0}}));
        // 452 Hz lies 1200 * log2(452/440) ≈ 46.6 cents above A (69). The note carries that detune
        // only when the option is on.
        EXPECT_NEAR(out[0].detune, microtonal ? 46.6f : 0.0f, 0.05f);
        EXPECT_EQ(out[1].detune, out[0].detune);
        // The gate holds 1 until sample 40, so the note-on is at 0 and the note-off at 40, and the
        // off repeats the on's detune.
        EXPECT_EQ(test::offsetsOf(out), (std::vector<std::uint32_t>{0, 40}));
    }
}

}  // namespace
}  // namespace sarnox
