// The spectral-to-MIDI module: the loudest partial of a spectral stream played as a monophonic MIDI note.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.SpectralToMidi": each block looks at every bin of every input
/// frame, maps the bin's frequency to the nearest MIDI note (69 = 440 Hz) and
/// plays the note of the loudest bin (the earliest bin wins a tie) on MIDI
/// output 0, channel 1. A new note releases the old one first (note-off at
/// offset 0, note-on at offset 1, velocity 100); the note is held while the
/// loudest note stays the same and released when no bin gives a note. With
/// "Add Microtonal info to notes" on, each event carries the partial's
/// deviation from the note in cents. Note-offs are note-ons of velocity 0.
///
/// "Detection Threshold" is kept and saved but does not gate the detection:
/// any bin with a magnitude above 0 can give the note.
class SpectralToMidi : public Gizmol {
public:
    enum ParameterId { DetectionThresholdParameter = 0, MicrotonalParameter = 1 };
    /// Input channel ids (frequencies count before magnitudes).
    enum InputChannel { FrequencyInput = 0, MagnitudeInput = 1 };
    static constexpr int noNote = -1;

    /// The nearest MIDI note of a frequency in Hz: the fast floor of
    /// 12 log2(hz / 6.875) + 0.5 - 3 (computed in extended precision, rounded
    /// to single precision); noNote for 0, negative, NaN or infinite input and
    /// for results outside 0 .. 127. Any thread; lock-free.
    static int noteOfFrequency(float hz);

    /// Type id, name prefix "Spectral To MIDI", 1 frequency and 1 magnitude
    /// input, 1 MIDI output, the two parameters. GUI thread; takes the engine lock.
    SpectralToMidi();

    /// Allocates the channels, forgets the current note (sending nothing) and
    /// applies the parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// Takes "Detection Threshold" and "Add Microtonal info to notes".
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    /// One block: finds the loudest note of the frames and emits the note changes.
    /// Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The note that is on, or noNote. Processing thread only; does not allocate.
    int getCurrentNote() const { return currentNote_; }
    /// The stored "Detection Threshold". Any thread; lock-free.
    float getThreshold() const { return threshold_.load(std::memory_order_relaxed); }
    /// Whether events carry the detune. Any thread; lock-free.
    bool isMicrotonal() const { return microtonal_.load(std::memory_order_relaxed); }

private:
    void appendNote(int note, int velocity, int offset, float detuneCents);

    std::atomic<float> threshold_{0.0f};
    std::atomic<bool> microtonal_{false};
    int currentNote_ = noNote;    // processing thread
    float currentDetune_ = 0.0f;  // processing thread
};

}  // namespace sarnox
