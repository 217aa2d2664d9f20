// The base of the three variable modules: one "Value" held on an output stream, rewritten only when it changes.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"

namespace sarnox {

/// What Variable, FrequencyVariable and MagnitudeVariable share: no inputs,
/// one output, the linkable parameter "Value" (range -500000 to 500000, a user
/// range from 0 to the class's slider end), an editor of their own (made by the
/// installed GizmolEditorFactory; a rename retitles it and every successful
/// parameter set reaches it, as for every module).
///
/// The output is written only when it does not hold the value already: when
/// the value changed, after processing stopped (clearOutputs), and after a
/// block in mute or pass-through left zeros in it. A NaN value never equals
/// what was written, so it is written every block.
class VariableModule : public Gizmol {
public:
    enum ParameterId { ValueParameter = 0 };

    /// Allocates the channels, starts from a value and a last written value of
    /// 0, then applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// -1 or 0: takes "Value". Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the output; the next block writes the value again.
    /// GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The value the output holds from the next block. Any thread; lock-free.
    float getValue() const { return value_.load(std::memory_order_relaxed); }

    /// How many blocks wrote the output. Processing thread only; does not allocate.
    long getWriteCount() const { return writeCount_; }

protected:
    /// The parameter "Value" with the user range 0 .. sliderMax. GUI thread; takes the engine lock.
    explicit VariableModule(float sliderMax);

    /// The fill step on one sample output. Processing thread only; does not allocate.
    void fillSamples(float* out, int frames);

    /// The fill step on one spectral output: every value of every frame of the
    /// block (spare values included). Processing thread only; does not allocate.
    void fillFrames(float** frames, int frameLength);

private:
    /// The value to write, or nothing (false) when the output holds it.
    bool needsWrite(float held, float& value) const;

    std::atomic<float> value_{0.0f};
    float lastWritten_ = 0.0f;
    long writeCount_ = 0;
};

}  // namespace sarnox
