// Tests of the spectral-to-MIDI module: note mapping, detune, note changes and their offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Parameter.h"
#include "modules/fft/FFT.h"
#include "modules/fft/FftTestRig.h"
#include "modules/fft/FftToMidi.h"

namespace sarnox {
namespace {

using test::FrameSource;
using test::SpectralGraph;

/// Scripted frames into a SpectralToMidi module.
struct MidiRig {
    // Declared first so the graph exists before the two references below are bound to modules
    // added to it; those modules are deleted along with the graph.
    SpectralGraph spectral;
    FrameSource& frames;
    SpectralToMidi& toMidi;

    explicit MidiRig(int block = 256, int fftSize = 512, int overlap = 2)
        : spectral(block, fftSize, overlap),
          frames(spectral.graph.add<FrameSource>()),
          toMidi(spectral.graph.add<SpectralToMidi>()) {
        // The source's output 0 carries frequencies and output 1 magnitudes, each linked to the
        // matching input.
        spectral.graph.link(frames, 0, toMidi, SpectralToMidi::FrequencyInput);
        spectral.graph.link(frames, 1, toMidi, SpectralToMidi::MagnitudeInput);
    }
    void microtonal(bool on) {
        toMidi.setParameterBool(SpectralToMidi::MicrotonalParameter, on);
        toMidi.notifyParameterChanged(SpectralToMidi::MicrotonalParameter);
    }
    /// Only one partial in every frame.
    void play(float hz, float magnitude = 0.5f, int bin = 10) {
        // Clearing first leaves exactly one partial per frame, so play(0, 0) silences every frame.
        frames.clear();
        frames.setBin(bin, magnitude, hz);
    }
};

/// (data1, data2, offset) of each event, all of which must be note-ons of channel 1.
struct Note {
    int note, velocity, offset;
    // Equality and printing let gtest compare whole note lists and show them when a check fails.
    bool operator==(const Note& other) const {
        return note == other.note && velocity == other.velocity && offset == other.offset;
    }
};
std::ostream& operator<<(std::ostream& out, const Note& n) {
    return out << "(" << n.note << ", " << n.velocity << ", @" << n.offset << ")";
}
// Every event must have status 0x90, so a release shows up as a note-on of velocity 0, and must
// sit at position 0. Only the note, velocity and sample offset are kept.
std::vector<Note> notesOf(const MidiEventList& events) {
    std::vector<Note> notes;
    for (const MidiEvent& e : events) {
        EXPECT_EQ(e.status, 0x90);
        EXPECT_EQ(e.position, 0u);
        notes.push_back({e.data1, e.data2, static_cast<int>(e.sampleOffset)});
    }
    return notes;
}

TEST(SpectralToMidi, IsNamedWithItsTwoParameters) {
    MidiRig rig;
    SpectralToMidi& m = rig.toMidi;
    EXPECT_EQ(m.getType(), "com.sarnox.SpectralToMidi");
    EXPECT_EQ(m.getNamePrefix(), "Spectral To MIDI");
    ASSERT_EQ(m.getOutputChannels().size(), 1u);
    EXPECT_EQ(m.getOutputChannels()[0].type, ChannelType::Midi);
    Parameter* threshold = m.getParameter(SpectralToMidi::DetectionThresholdParameter);
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(threshold->getName(), "Detection Threshold");
    EXPECT_EQ(m.getThreshold(), 0.5f);
    EXPECT_EQ(m.getParameter(SpectralToMidi::MicrotonalParameter)->getName(), "Add Microtonal info to notes");
    EXPECT_FALSE(m.isMicrotonal());
    EXPECT_EQ(m.getCurrentNote(), SpectralToMidi::noNote);
}

// The note is 69 + 12 log2(hz / 440) rounded to nearest: 452 Hz gives 69.47 and stays 69, 453.1 Hz
// gives 69.51 and becomes 70, and 8 Hz gives -0.37, which rounds to 0. Results outside 0 to 127
// give -1 (13000 Hz rounds to 128, 6.875 Hz is exactly -3), and so do zero, negative, NaN and
// infinite inputs.
TEST(SpectralToMidi, FrequenciesMapToTheNearestNote) {
    const struct {
        float hz;
        int note;
    } cases[] = {{440.0f, 69},  {452.0f, 69},  {453.1f, 70},     {8.1758f, 0},  {12543.85f, 127}, {13000.0f, -1},
                 {261.63f, 60}, {254.0f, 59},  {0.0f, -1},       {-440.0f, -1}, {NAN, -1},        {INFINITY, -1},
                 {1e-30f, -1},  {6.875f, -1}, {8.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(SpectralToMidi::noteOfFrequency(c.hz), c.note) << c.hz;
}

// A new loudest note: note-on; held while it stays the loudest; released when
// the frames fall silent.
TEST(SpectralToMidi, ASteadyPartialHoldsItsNote) {
    MidiRig rig;
    rig.play(440.0f);
    EXPECT_EQ(notesOf(rig.spectral.runMidi(rig.toMidi)), (std::vector<Note>{{69, 100, 0}}));
    for (int b = 0; b < 3; ++b) EXPECT_TRUE(rig.spectral.runMidi(rig.toMidi).empty()) << b;
    EXPECT_EQ(rig.toMidi.getCurrentNote(), 69);
    // Zero magnitude everywhere releases the note: the held note is sent again with velocity 0.
    rig.play(0.0f, 0.0f);
    EXPECT_EQ(notesOf(rig.spectral.runMidi(rig.toMidi)), (std::vector<Note>{{69, 0, 0}}));
    EXPECT_TRUE(rig.spectral.runMidi(rig.toMidi).empty());
    EXPECT_EQ(rig.toMidi.getCurrentNote(), SpectralToMidi::noNote);
}

TEST(SpectralToMidi, ANewNoteReleasesTheOldOneFirst) {
    MidiRig rig;
    rig.play(261.63f);
    rig.spectral.runMidi(rig.toMidi);
    rig.play(329.63f);
    // The old note's release comes first at offset 0, and the new note-on follows at offset 1 of
    // the same block.
    EXPECT_EQ(notesOf(rig.spectral.runMidi(rig.toMidi)), (std::vector<Note>{{60, 0, 0}, {64, 100, 1}}));
}

// The loudest bin over every frame of the block wins; a tie keeps the earlier bin.
TEST(SpectralToMidi, TheLoudestBinOfAllFramesWinsAndTiesKeepTheEarlierBin) {
    // Bins 5 and 30 of frame 2 and bin 3 of frame 3 all reach 0.6. Frame 2 is searched before
    // frame 3, so it beats the lower bin 3, and within frame 2 bin 5 beats bin 30. The winner is
    // 261.63 Hz, note 60.
    MidiRig rig(256, 512, 8);  // 4 frames per block
    rig.frames.clear();
    rig.frames.setBin(20, 0.3f, 440.0f, 0);
    rig.frames.setBin(5, 0.6f, 261.63f, 2);
    rig.frames.setBin(30, 0.6f, 880.0f, 2);
    rig.frames.setBin(3, 0.6f, 220.0f, 3);
    EXPECT_EQ(notesOf(rig.spectral.runMidi(rig.toMidi)), (std::vector<Note>{{60, 100, 0}}));
}

TEST(SpectralToMidi, MicrotonalNotesCarryTheirDetuneInCents) {
    // 452 Hz lies about 46.6 cents above note 69 at 440 Hz.
    const double cents452 = 1200.0 * std::log2(452.0 / 440.0);
    MidiRig rig;
    rig.play(452.0f);
    MidiEventList events = rig.spectral.runMidi(rig.toMidi);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detune, 0.0f);  // microtonal off

    MidiRig on;
    on.microtonal(true);
    on.play(452.0f);
    events = on.spectral.runMidi(on.toMidi);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data1, 69);
    EXPECT_NEAR(events[0].detune, cents452, 0.01);
    on.play(329.63f);
    events = on.spectral.runMidi(on.toMidi);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].detune, cents452, 0.01);  // the note-off carries the released note's detune
    // 329.6276 Hz is note 64 in equal temperament, so 329.63 Hz carries only about 0.013 cents of
    // detune.
    EXPECT_NEAR(events[1].detune, 1200.0 * std::log2(329.63 / 329.6276), 0.05);
}

TEST(SpectralToMidi, InitForgetsTheCurrentNoteWithoutSendingAnything) {
    MidiRig rig;
    rig.play(440.0f);
    rig.spectral.runMidi(rig.toMidi);
    ASSERT_EQ(rig.toMidi.getCurrentNote(), 69);
    ASSERT_TRUE(rig.toMidi.init());
    EXPECT_EQ(rig.toMidi.getCurrentNote(), SpectralToMidi::noNote);
    // Init sent no release, so the unchanged 440 Hz partial counts as a new note and gets a fresh
    // note-on.
    EXPECT_EQ(notesOf(rig.spectral.runMidi(rig.toMidi)), (std::vector<Note>{{69, 100, 0}}));
}

// Behind an FFT module a played sine becomes its note.
TEST(SpectralToMidi, FollowsTheLoudestPartialOfAnAnalysedSine) {
    SpectralGraph spectral(256, 512, 2);
    test::ScriptedSource& source = spectral.graph.add<test::ScriptedSource>(1);
    FFT& fft = spectral.graph.add<FFT>();
    SpectralToMidi& toMidi = spectral.graph.add<SpectralToMidi>();
    spectral.graph.link(source, 0, fft, 0);
    spectral.graph.link(fft, FFT::FrequencyOutput, toMidi, SpectralToMidi::FrequencyInput);
    spectral.graph.link(fft, FFT::MagnitudeOutput, toMidi, SpectralToMidi::MagnitudeInput);
    // Twelve blocks of samples outlast the eight blocks pulled below, so the sine lasts through
    // every pull. 880 Hz is one octave above 440 Hz, which is note 81.
    source.play(0, test::sine(880.0, 0.8, 256 * 12));
    std::vector<Note> notes;
    for (int b = 0; b < 8; ++b)
        for (const Note& n : notesOf(spectral.runMidi(toMidi))) notes.push_back(n);
    ASSERT_FALSE(notes.empty());
    // Earlier events are allowed. The last one must be note 81 at velocity 100, at offset 1 when
    // other events came before it, as after a release, and at offset 0 when it is the only one.
    EXPECT_EQ(notes.back(), (Note{81, 100, notes.size() > 1 ? 1 : 0}));
    EXPECT_EQ(toMidi.getCurrentNote(), 81);
}

}  // namespace
}  // namespace sarnox
