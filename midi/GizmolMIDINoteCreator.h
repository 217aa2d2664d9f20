// The note creator: makes note-ons and note-offs from frequency, amplitude, gate and trigger signals.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.MIDINoteCreator": sample inputs frequency (Hz), amplitude
/// (0 to 1), gate and trigger; one MIDI output on channel 1; parameter 0 "Add
/// Microtonal info to notes".
///
/// With the note off, a gate of exactly 1.0 (with amplitude and frequency
/// above 0 and a note in 0 to 127) starts the note nearest in pitch to the
/// frequency, velocity amplitude * 127. With the note on, a gate of exactly
/// 0.0 ends it (a note-on of velocity 0); otherwise a trigger of exactly 1.0
/// restarts it: the note-off one sample early, the new note-on at the sample.
/// Gate and trigger are levels, not edges. With the microtonal option each
/// note-on carries the frequency's distance from the note in cents.
class GizmolMIDINoteCreator : public Gizmol {
public:
    enum ParameterId { MicrotonalParameter = 0 };
    enum Input { FrequencyInput = 0, AmplitudeInput = 1, GateInput = 2, TriggerInput = 3 };

    /// Type id, name prefix, channels, the microtonal option. GUI thread; takes no lock.
    GizmolMIDINoteCreator();

    /// Allocates and names the channels, note off, applies the option.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Re-reads the microtonal option whatever the id.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Makes the block's note messages into MIDI output 0.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// The note nearest in pitch to a frequency (a halfway frequency gives the
    /// upper note); -1 outside 0 to 127 or for no positive frequency.
    /// Any thread; lock-free.
    static int noteForFrequency(float frequencyHz);
    /// 127 for an amplitude of 1 or more, else amplitude * 127 truncated (0 for
    /// none). Any thread; lock-free.
    static int velocityForAmplitude(float amplitude);

    /// Whether a note is sounding. Any thread; lock-free.
    bool noteIsOn() const { return on_; }

private:
    // Appends a note-on at offset for the frequency and amplitude when they make a note; true when one went out.
    bool startNote(MidiEventList& out, float frequencyHz, float amplitude, std::uint32_t offset);
    void endNote(MidiEventList& out, std::uint32_t offset);

    std::atomic<bool> microtonal_{false};
    bool on_ = false;               // processing thread
    std::uint8_t note_ = 255;       // current note; processing thread
    float detuneCents_ = 0.0f;      // current note's detune; processing thread
    std::uint8_t channel_ = 0;
};

}  // namespace sarnox
