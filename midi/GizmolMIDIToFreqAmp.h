// The MIDI note extractor: a MIDI stream turned into the frequency, amplitude, gate and trigger of one voice.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/Gizmol.h"
#include "midi/BlockSlice.h"
#include "midi/MonoNoteVoice.h"

namespace sarnox {

/// "com.sarnox.MIDINoteExtractor": one MIDI input, four sample outputs
/// (frequency in Hz with the pitch-wheel bend, amplitude from the velocity,
/// gate, one-sample trigger). Every event takes effect at its own sample
/// offset: the block is cut at the events and rendered span by span.
class GizmolMIDIToFreqAmp : public Gizmol {
public:
    enum ParameterId {
        StealingModeParameter = 0,
        GlideTimeParameter = 1,
        WheelRangeParameter = 2,
        AlwaysRetrigParameter = 3,
    };

    /// Type id, name prefix, channels and the four parameters. GUI thread; takes the engine lock.
    GizmolMIDIToFreqAmp();

    /// Resets the voice, allocates the channels, names the outputs and reads
    /// every parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// Reads the changed setting; the stealing mode enables "Always Retrig"
    /// exactly in "Use Lowest". The voice is not reset.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Engine start: the voice back to silence. GUI thread; caller holds the engine lock.
    void resetState() override;
    /// Engine stop: outputs zeroed, the voice back to silence. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// Cuts the block at the events of MIDI input 0; they are applied in processSamples.
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    /// Walks the slice list: spans render, event slices change the voice.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Whether output `channelId` held one value over the block last processed:
    /// no event landed inside it (events at its first sample count as before
    /// it), and for the frequency no glide ran, for the trigger none was
    /// pending. Listeners then compute their coefficients once for the block.
    /// Processing thread only; does not allocate.
    bool isSampleOutputConstant(std::uint16_t channelId) const override;
    /// True: the answer changes with the notes. Any thread; lock-free.
    bool steadinessVaries() const override { return true; }
    /// True: a block depends on the MIDI input, the voice and the parameters alone. Any thread; lock-free.
    bool runsInAnyOrder() const override { return true; }

    /// The voice, for inspection. Processing thread only; does not allocate.
    const MonoNoteVoice& voice() const { return voice_; }
    /// The slice list of the current block. Processing thread only; does not allocate.
    const BlockSliceList& slices() const { return slices_; }

private:
    std::atomic<std::int32_t> stealingMode_{0};
    std::atomic<std::int32_t> glideSamples_{0};
    std::atomic<float> wheelRangeCents_{1200.0f};
    std::atomic<bool> alwaysRetrigger_{false};

    MonoNoteVoice voice_;
    BlockSliceList slices_;
    std::int64_t steadyTime_ = -1;      // the block steadyOutputs_ answers for; processing thread
    bool steadyOutputs_[4] = {};        // frequency, amplitude, gate, trigger; processing thread
};

}  // namespace sarnox
