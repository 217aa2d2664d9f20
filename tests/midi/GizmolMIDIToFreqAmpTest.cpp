// Tests of the MIDI note extractor: sample-exact notes, glides, stealing modes, pitch wheel, panic and resets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/DspTables.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "midi/GizmolMIDIToFreqAmp.h"
#include "midi/MidiModuleRig.h"
#include "support/MidiTestEvents.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::noteOff;
using test::noteOn;

// Indices into the rows that a rig block returns, in the order the module lists its output
// channels.
enum Output { Frequency = 0, Amplitude = 1, Gate = 2, Trigger = 3 };

// Sets glide time and stealing mode through setAndNotify before any block runs. Stealing 0 is
// "Always Steal" and 1 is "Use Lowest", matching the choice list checked below.
struct ExtractorRig : test::MidiModuleRig<GizmolMIDIToFreqAmp> {
    explicit ExtractorRig(float glideMs = 0.0f, int stealing = 0) {
        test::setAndNotify(module, GizmolMIDIToFreqAmp::GlideTimeParameter, glideMs);
        test::setAndNotify(module, GizmolMIDIToFreqAmp::StealingModeParameter, static_cast<float>(stealing));
    }
    // Sets the boolean and then notifies the module of the change, as the constructor does for the
    // float parameters.
    void setAlwaysRetrig(bool on) {
        module.setParameterBool(GizmolMIDIToFreqAmp::AlwaysRetrigParameter, on);
        module.notifyParameterChanged(GizmolMIDIToFreqAmp::AlwaysRetrigParameter);
    }
};

/// Samples (in order) where the trigger output is 1.
std::vector<int> triggerSamples(const std::vector<float>& trigger) {
    // The test is for exact equality with 1.0f, so only full pulses count. Indices come out in
    // ascending order, and the result is empty when nothing triggered.
    std::vector<int> at;
    for (int i = 0; i < static_cast<int>(trigger.size()); ++i)
        if (trigger[i] == 1.0f) at.push_back(i);
    return at;
}

TEST(GizmolMIDIToFreqAmp, IsNamedWithItsChannelsAndParameters) {
    ExtractorRig rig;
    GizmolMIDIToFreqAmp& m = rig.module;
    EXPECT_EQ(m.getType(), "com.sarnox.MIDINoteExtractor");
    EXPECT_EQ(m.getNamePrefix(), "MIDI Note Extractor");
    EXPECT_EQ(m.getGuiKind(), GuiKind::Generic);
    ASSERT_EQ(m.getInputChannels().size(), 1u);
    EXPECT_EQ(m.getInputChannels()[0].type, ChannelType::Midi);
    ASSERT_EQ(m.getOutputChannels().size(), 4u);
    EXPECT_EQ(m.getOutputChannels()[0].longName, "Frequency Output (Hz) [7.943, 12911.417]");
    EXPECT_EQ(m.getOutputChannels()[1].longName, "Amplitude Output [0, 1]");
    EXPECT_EQ(m.getOutputChannels()[2].longName, "Gate");
    EXPECT_EQ(m.getOutputChannels()[3].longName, "Trigger");

    // A separately built module supplies the defaults, because the rig's constructor has already
    // overwritten glide time (rig default 0, module default 1 ms) and stealing mode.
    GizmolMIDIToFreqAmp fresh;
    struct Row {
        int id;
        const char* name;
        const char* unit;
        float value, min, max;
        bool linkable, exportable;
    };
    const Row rows[] = {
        {0, "Stealing Mode", "", 0.0f, 0.0f, 1.0f, true, true},
        {1, "Glide Time", "ms", 1.0f, 0.0f, 1000.0f, true, true},
        {2, "Wheel Range", "cents", 1200.0f, 0.0f, 14400.0f, false, true},
    };
    for (const Row& row : rows) {
        Parameter* p = fresh.getParameter(row.id);
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(p->getName(), row.name);
        EXPECT_EQ(p->getUnit(), row.unit);
        // Pre-set to -1 so that a getFloat which writes nothing fails the comparison instead of
        // passing by chance.
        float value = -1.0f;
        p->getFloat(value);
        EXPECT_EQ(value, row.value) << row.name;
        EXPECT_EQ(p->getMin(), row.min) << row.name;
        EXPECT_EQ(p->getMax(), row.max) << row.name;
        EXPECT_EQ(p->isLinkable(), row.linkable) << row.name;
        EXPECT_EQ(p->isExportable(), row.exportable) << row.name;
    }
    EXPECT_EQ(fresh.getParameter(0)->getChoices(), (std::vector<std::string>{"Always Steal", "Use Lowest"}));
    Parameter* retrig = fresh.getParameter(3);
    ASSERT_NE(retrig, nullptr);
    EXPECT_EQ(retrig->getName(), "Always Retrig");
    EXPECT_EQ(retrig->getType(), ParameterType::Boolean);

    // "Always Retrig" is enabled exactly while the mode is "Use Lowest".
    EXPECT_FALSE(m.getParameter(3)->isEnabled());
    // Parameter 0 is the stealing mode; 1.0 selects "Use Lowest", which enables parameter 3.
    test::setAndNotify(m, 0, 1.0f);
    EXPECT_TRUE(m.getParameter(3)->isEnabled());
    test::setAndNotify(m, 0, 0.0f);
    EXPECT_FALSE(m.getParameter(3)->isEnabled());
}

TEST(GizmolMIDIToFreqAmp, NoteOnTakesEffectInItsOwnSample) {
    ExtractorRig rig;
    // The third argument of noteOn is the sample offset inside the 64-sample block. Samples before
    // it stay at zero because nothing has played yet.
    const auto out = rig.block({noteOn(60, 127, 10)});
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[Frequency][i], 0.0f) << i;
        EXPECT_EQ(out[Amplitude][i], 0.0f) << i;
        EXPECT_EQ(out[Gate][i], 0.0f) << i;
    }
    for (int i = 10; i < 64; ++i) {
        // Exact equality with the table holds because this rig's glide time is 0, so the frequency
        // jumps.
        EXPECT_EQ(out[Frequency][i], midiNoteFrequencies[60]) << i;
        EXPECT_FLOAT_EQ(out[Amplitude][i], 1.0f) << i;
        EXPECT_EQ(out[Gate][i], 1.0f) << i;
    }
    // The trigger is a one-sample pulse at the note-on sample only.
    EXPECT_EQ(triggerSamples(out[Trigger]), std::vector<int>{10});

    // A block without MIDI holds the outputs steady.
    const auto next = rig.block();
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(next[Frequency][i], midiNoteFrequencies[60]);
        EXPECT_EQ(next[Gate][i], 1.0f);
        EXPECT_EQ(next[Trigger][i], 0.0f);
    }
    // Velocity 100 gives 100 / 127.
    EXPECT_FLOAT_EQ(rig.block({noteOn(62, 100, 0)})[Amplitude][0], 100.0f / 127.0f);
}

TEST(GizmolMIDIToFreqAmp, GlidesLinearlyOverTheGlideLength) {
    // 1 ms at 44100 Hz is 44 samples. From 0 Hz (after a reset) to 440 Hz the step is 10 Hz,
    // and from 440 down to 220 Hz it is -5 Hz: every step lands exactly.
    ExtractorRig rig(1.0f);
    // The first glide step already lands in the note-on sample. Sample 4 holds 10 Hz and sample 47
    // (k = 43) reaches 440 Hz; from sample 48 the value holds.
    auto out = rig.block({noteOn(69, 100, 4)});
    for (int k = 0; k < 44; ++k) EXPECT_EQ(out[Frequency][4 + k], 10.0f * static_cast<float>(k + 1)) << k;
    for (int i = 4 + 44; i < 64; ++i) EXPECT_EQ(out[Frequency][i], 440.0f) << i;
    EXPECT_EQ(out[Gate][4], 1.0f);

    // Note 57 is 220 Hz. A second, event-free block is appended so the held target is checked
    // across 128 samples.
    out = rig.block({noteOn(57, 100, 0)});
    auto tail = rig.block();
    out[Frequency].insert(out[Frequency].end(), tail[Frequency].begin(), tail[Frequency].end());
    for (int k = 0; k < 44; ++k) EXPECT_EQ(out[Frequency][k], 440.0f - 5.0f * static_cast<float>(k + 1)) << k;
    for (int i = 44; i < 128; ++i) EXPECT_EQ(out[Frequency][i], 220.0f) << i;

    // Glide time 0 jumps; a glide that does not land on the target stops exactly on it.
    ExtractorRig jump(0.0f);
    EXPECT_EQ(jump.block({noteOn(69, 100, 0)})[Frequency][0], 440.0f);
    ExtractorRig odd(0.7f);  // 31 samples
    odd.block({noteOn(69, 100, 0)});
    // The 31-sample glide from 69 to 70 finishes inside this block. Every sample of the next block
    // must therefore equal the table value exactly, not a step sum that drifted.
    odd.block({noteOn(70, 100, 0)});
    const auto settled = odd.block();
    for (float hz : settled[Frequency]) EXPECT_EQ(hz, midiNoteFrequencies[70]);
}

TEST(GizmolMIDIToFreqAmp, AlwaysStealClosesTheGateOnAnyNoteOff) {
    ExtractorRig rig;
    // In Always Steal mode, releasing 60 closes the gate even though 64, the current note, is
    // still held.
    const auto out = rig.block({noteOn(60, 100, 0), noteOn(64, 100, 10), noteOff(60, 20)});
    EXPECT_EQ(out[Frequency][15], midiNoteFrequencies[64]);
    EXPECT_EQ(out[Gate][19], 1.0f);
    EXPECT_EQ(out[Gate][20], 0.0f);
    EXPECT_EQ(out[Frequency][20], midiNoteFrequencies[64]);  // frequency and amplitude stay
    EXPECT_EQ(triggerSamples(out[Trigger]), (std::vector<int>{0, 10}));
    // voice() exposes the voice state. The current note stays 64 after the gate has closed.
    EXPECT_EQ(rig.module.voice().currentNote, 64);
}

TEST(GizmolMIDIToFreqAmp, UseLowestFallsBackWithoutRetriggering) {
    ExtractorRig rig(1.0f, 1);
    // Note 64 arrives at sample 50 but is above the held 60, so in Use Lowest it is only
    // remembered and sends no trigger.
    const auto out = rig.block({noteOn(60, 127, 0), noteOn(64, 50, 50)});
    EXPECT_EQ(out[Frequency][63], midiNoteFrequencies[60]);  // 64 is above 60: nothing changes
    EXPECT_FLOAT_EQ(out[Amplitude][63], 1.0f);
    EXPECT_EQ(triggerSamples(out[Trigger]), std::vector<int>{0});

    const auto fall = rig.block({noteOff(60, 0)});
    // 1 ms of glide is 44 samples, so each sample moves by a 44th of the interval. Sample 0 of the
    // block is already one step in.
    const float step = (midiNoteFrequencies[64] - midiNoteFrequencies[60]) / 44.0f;
    EXPECT_FLOAT_EQ(fall[Frequency][0], midiNoteFrequencies[60] + step);  // glides to 64
    EXPECT_EQ(fall[Frequency][63], midiNoteFrequencies[64]);
    // The amplitude keeps 60's velocity of 127 rather than taking 64's velocity of 50.
    EXPECT_FLOAT_EQ(fall[Amplitude][0], 1.0f);  // the amplitude of 60's note-on
    EXPECT_EQ(fall[Gate][0], 1.0f);
    EXPECT_TRUE(triggerSamples(fall[Trigger]).empty());

    // Releasing the last held note closes the gate at its sample and clears the current note to
    // kNoNote.
    const auto off = rig.block({noteOff(64, 5)});
    EXPECT_EQ(off[Gate][4], 1.0f);
    EXPECT_EQ(off[Gate][5], 0.0f);
    EXPECT_EQ(rig.module.voice().currentNote, MonoNoteVoice::kNoNote);
}

TEST(GizmolMIDIToFreqAmp, UseLowestTriggersALowerNoteOnlyWithAlwaysRetrig) {
    // In Use Lowest a lower note takes over whatever the retrig setting is. Only the trigger at
    // sample 30 depends on Always Retrig.
    for (bool retrig : {true, false}) {
        ExtractorRig rig(0.0f, 1);
        rig.setAlwaysRetrig(retrig);
        const auto out = rig.block({noteOn(64, 100, 0), noteOn(60, 100, 30)});
        EXPECT_EQ(out[Frequency][30], midiNoteFrequencies[60]) << retrig;
        EXPECT_EQ(triggerSamples(out[Trigger]), retrig ? (std::vector<int>{0, 30}) : std::vector<int>{0}) << retrig;
    }
}

TEST(GizmolMIDIToFreqAmp, NoteOnAfterTheGateClosedTriggersInBothModes) {
    for (int mode : {0, 1}) {
        ExtractorRig rig(0.0f, mode);
        // The same note again, too: it must reopen the gate.
        const auto out = rig.block({noteOn(60, 100, 0), noteOff(60, 10), noteOn(60, 80, 20), noteOff(60, 30),
                                    noteOn(67, 90, 40)});
        EXPECT_EQ(triggerSamples(out[Trigger]), (std::vector<int>{0, 20, 40})) << mode;
        EXPECT_EQ(out[Gate][15], 0.0f) << mode;
        EXPECT_EQ(out[Gate][25], 1.0f) << mode;
        // The amplitude follows the velocity of the note-on that reopened the gate: 80 / 127.
        EXPECT_FLOAT_EQ(out[Amplitude][25], 80.0f / 127.0f) << mode;
        EXPECT_EQ(out[Gate][45], 1.0f) << mode;
        EXPECT_EQ(out[Frequency][45], midiNoteFrequencies[67]) << mode;
    }
}

TEST(GizmolMIDIToFreqAmp, AHigherNoteOpensAGateClosedBeforeUseLowestWasChosen) {
    // "Always Steal" closes the gate but keeps note 60 current; after switching to "Use Lowest"
    // a higher note must still sound rather than trigger a closed gate.
    ExtractorRig rig;
    // Always Steal closes the gate at sample 10 but keeps 60 as the current note before the mode
    // switch.
    rig.block({noteOn(60, 100, 0), noteOff(60, 10)});
    test::setAndNotify(rig.module, GizmolMIDIToFreqAmp::StealingModeParameter, 1.0f);
    const auto out = rig.block({noteOn(64, 100, 5)});
    EXPECT_EQ(out[Gate][5], 1.0f);
    EXPECT_EQ(out[Frequency][5], midiNoteFrequencies[64]);
    EXPECT_EQ(triggerSamples(out[Trigger]), std::vector<int>{5});
}

TEST(GizmolMIDIToFreqAmp, VelocityZeroIsANoteOffAndChannelsAreOneStream) {
    ExtractorRig rig;
    // The fourth argument is the channel. Velocity 0 on channel 2 ends note 60. Note 62, on
    // channel 9, is ended by a note-off on channel 14, so the channel is ignored.
    const auto out = rig.block({noteOn(60, 100, 0, 2), noteOn(60, 0, 10, 2), noteOn(62, 100, 20, 9),
                                noteOff(62, 30, 14)});
    EXPECT_EQ(out[Gate][9], 1.0f);
    EXPECT_EQ(out[Gate][10], 0.0f);
    EXPECT_EQ(out[Gate][20], 1.0f);
    EXPECT_EQ(out[Gate][30], 0.0f);
}

TEST(GizmolMIDIToFreqAmp, PitchWheelBendsFromTheNextSample) {
    struct Row {
        int position;
        float factor;
    };
    // The factor fits 2^((position - 8192) / 8192 × range / 1200). At the default 1200 cents, 0
    // gives 2^-1 = 0.5 and 8192 gives 1. 16383 is only 8191 steps above centre, so it stays just
    // under an octave.
    const Row rows[] = {{0, 0.5f}, {8192, 1.0f}, {16383, std::exp2(8191.0f / 8192.0f)}};
    for (const Row& row : rows) {
        ExtractorRig rig;
        // The wheel event sits at sample 32. Sample 31 is still unbent and sample 32 is bent.
        const auto out = rig.block({noteOn(69, 100, 0), test::pitchWheel(row.position, 32)});
        EXPECT_EQ(out[Frequency][31], 440.0f) << row.position;
        EXPECT_FLOAT_EQ(out[Frequency][32], 440.0f * row.factor) << row.position;
        EXPECT_FLOAT_EQ(rig.module.voice().bendFactor, row.factor) << row.position;
    }
    EXPECT_LT(std::exp2(8191.0f / 8192.0f), 2.0f);

    // A wider range bends further: 2400 cents at the bottom is two octaves down.
    ExtractorRig wide;
    test::setAndNotify(wide.module, GizmolMIDIToFreqAmp::WheelRangeParameter, 2400.0f);
    // With 2400 cents, position 0 gives 2^-2, so 440 / 4 = 110 Hz.
    EXPECT_FLOAT_EQ(wide.block({noteOn(69, 100, 0), test::pitchWheel(0, 0)})[Frequency][0], 110.0f);
}

TEST(GizmolMIDIToFreqAmp, TriggerSurvivesEventsSharingItsSample) {
    ExtractorRig rig;
    // A controller and a pitch wheel at the same sample as the note-on leave its trigger in place.
    auto out = rig.block({noteOn(60, 100, 10), test::controllerAt(7, 64, 10), test::pitchWheel(8192, 10)});
    EXPECT_EQ(triggerSamples(out[Trigger]), std::vector<int>{10});

    // A note-on at the very end of a block triggers in the first sample of the next,
    // even when that block starts with an event of its own.
    out = rig.block({noteOn(62, 100, 64)});
    EXPECT_TRUE(triggerSamples(out[Trigger]).empty());
    EXPECT_EQ(out[Frequency][63], midiNoteFrequencies[60]);
    out = rig.block({test::controllerAt(1, 3, 0)});
    EXPECT_EQ(triggerSamples(out[Trigger]), std::vector<int>{0});
    EXPECT_EQ(out[Frequency][0], midiNoteFrequencies[62]);
}

TEST(GizmolMIDIToFreqAmp, AllNotesOffAndAllSoundOffForgetTheHeldNotes) {
    // Controller 120 is All Sound Off and 123 is All Notes Off in MIDI.
    for (int panic : {120, 123}) {
        // Use Lowest makes forgetting visible: if 60 or 64 were still held, releasing 72 would
        // fall back to them and keep the gate open.
        ExtractorRig rig(0.0f, 1);
        auto out = rig.block({noteOn(60, 100, 0), noteOn(64, 100, 1), test::controllerAt(panic, 0, 10)});
        EXPECT_EQ(out[Gate][9], 1.0f) << panic;
        EXPECT_EQ(out[Gate][10], 0.0f) << panic;
        // 72 plays and ends; nothing held before the panic comes back.
        out = rig.block({noteOn(72, 100, 0), noteOff(72, 20)});
        EXPECT_EQ(out[Frequency][10], midiNoteFrequencies[72]) << panic;
        EXPECT_EQ(out[Gate][20], 0.0f) << panic;
        EXPECT_EQ(rig.module.voice().currentNote, MonoNoteVoice::kNoNote) << panic;
    }
    // Other controllers change nothing.
    ExtractorRig rig;
    // Controller 121 is Reset All Controllers. It does not count as a panic here, so the gate
    // stays open.
    const auto out = rig.block({noteOn(60, 100, 0), test::controllerAt(7, 0, 10), test::controllerAt(121, 0, 11)});
    EXPECT_EQ(out[Gate][63], 1.0f);
}

TEST(GizmolMIDIToFreqAmp, EngineStartAndStopResetTheVoice) {
    for (int hook : {0, 1}) {
        ExtractorRig rig;
        // The wheel at position 0 sets the bend factor to 0.5, so its reset to 1 can be observed.
        rig.block({noteOn(60, 100, 0), test::pitchWheel(0, 0)});
        {
            EngineLockGuard lock;
            // Both hooks are called under the engine lock, and each must clear the same voice
            // fields.
            if (hook == 0) rig.module.resetState();
            else rig.module.clearOutputs();
        }
        const MonoNoteVoice& v = rig.module.voice();
        EXPECT_EQ(v.currentNote, MonoNoteVoice::kNoNote) << hook;
        EXPECT_EQ(v.currentHz, 0.0f) << hook;
        EXPECT_EQ(v.bendFactor, 1.0f) << hook;
        EXPECT_EQ(v.gate, 0.0f) << hook;
        EXPECT_FALSE(v.held[60]) << hook;
        // The settings stay: glide time 0 still jumps.
        EXPECT_EQ(rig.block({noteOn(69, 100, 0)})[Frequency][0], 440.0f) << hook;
    }
}

TEST(GizmolMIDIToFreqAmp, SaysWhichOutputsHoldOneValueForTheBlock) {
    // Steady: no event inside the block (one at its first sample counts as before it), and for the
    // frequency no glide running, for the trigger none pending. 2 ms of glide are 88 samples.
    struct Step {
        const char* what;
        float glideMs;
        MidiEventList events;
        bool steady[4];  // frequency, amplitude, gate, trigger
    };
    // The steps run in order on one rig, so each step starts from the state the previous one left.
    // 88 glide samples span the 64-sample "gliding note" block and 24 samples of the next, which
    // is why "glide done" is steady again. The pitch wheel at sample 0 with no glide changes the
    // frequency from the first sample on, so that step stays steady.
    const Step steps[] = {
        {"silence", 0.0f, {}, {true, true, true, true}},
        {"note at the first sample", 0.0f, {noteOn(60, 127, 0)}, {true, true, true, false}},
        {"held", 0.0f, {}, {true, true, true, true}},
        {"note inside the block", 0.0f, {noteOn(62, 100, 10)}, {false, false, false, false}},
        {"pitch wheel at the first sample", 0.0f, {test::pitchWheel(12000, 0)}, {true, true, true, true}},
        {"note-off inside the block", 0.0f, {noteOff(62, 63)}, {false, false, false, false}},
        {"gliding note", 2.0f, {noteOn(69, 100, 0)}, {false, true, true, false}},
        {"still gliding", 2.0f, {}, {false, true, true, true}},
        {"glide done", 2.0f, {}, {true, true, true, true}},
    };
    ExtractorRig rig;
    std::vector<std::vector<float>> last;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The glide time is set before every step, so 2 ms is in force exactly for the three
        // gliding steps.
        test::setAndNotify(rig.module, GizmolMIDIToFreqAmp::GlideTimeParameter, step.glideMs);
        const auto out = rig.block(step.events);
        last = out;
        EXPECT_TRUE(rig.module.steadinessVaries());
        for (std::uint16_t k = 0; k < 4; ++k) {
            EXPECT_EQ(rig.module.isSampleOutputConstant(k), step.steady[k]) << k;
            // What it says holds: every sample of a steady output is its first.
            if (!rig.module.isSampleOutputConstant(k)) continue;
            for (float v : out[k]) EXPECT_EQ(v, out[k][0]) << k;
        }
    }
    // Index 4 is past the four outputs and reports not steady.
    EXPECT_FALSE(rig.module.isSampleOutputConstant(4));
    // Held blocks after a steady one keep the rows as the voice rendered them.
    EXPECT_EQ(rig.block(), last);
    EXPECT_EQ(rig.block(), last);
    EXPECT_EQ(last[Gate][0], 1.0f);

    // A muted block, and the engine's stop, leave nothing said for the rows.
    rig.module.setProcessingMode(ProcessingMode::Mute);
    // A muted block clears every steadiness claim. Returning to Process and running one quiet
    // block restores the frequency's claim.
    rig.block();
    for (std::uint16_t k = 0; k < 4; ++k) EXPECT_FALSE(rig.module.isSampleOutputConstant(k)) << k;
    rig.module.setProcessingMode(ProcessingMode::Process);
    rig.block();
    EXPECT_TRUE(rig.module.isSampleOutputConstant(0));
    {
        EngineLockGuard guard;
        // The engine's stop, called under the lock, drops the claim again.
        rig.module.clearOutputs();
    }
    EXPECT_FALSE(rig.module.isSampleOutputConstant(0));
}

TEST(GizmolMIDIToFreqAmp, ABlockWithEventsNeitherAllocatesNorLocks) {
    ExtractorRig rig(5.0f, 1);
    // This block runs before the watch starts, so only the eight later blocks are checked.
    rig.block({noteOn(60, 100, 0)});
    test::RealtimeWatch watch;
    for (int b = 0; b < 8; ++b)
        rig.block({noteOn(60 + b, 100, 3), test::pitchWheel(100 * b, 3), noteOff(60 + b, 40),
                   test::controllerAt(123, 0, 64)});
    EXPECT_TRUE(watch.clean());
}

}  // namespace
}  // namespace sarnox
