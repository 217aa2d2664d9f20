// The basic ADSR envelope module: the linear envelope with its four times read from inputs.
#pragma once

#include "engine/Gizmol.h"
#include "modules/AdsrKernel.h"
#include "modules/LinkedInputs.h"

namespace sarnox {

/// "com.sarnox.BasicADSREnvelope": the envelope of ADSREnvelope with attack,
/// decay, sustain and release from inputs 0 to 3 (read at the first sample of
/// each block, each truncated toward zero and taken as its absolute value:
/// whole milliseconds and whole percent; NaN reads as 0) and the gate and
/// retrigger on inputs 4 and 5. A length of 0 makes its segment one sample
/// long. No parameters, no editor.
class BasicADSREnvelope : public Gizmol {
public:
    enum Input { AttackInput = 0, DecayInput, SustainInput, ReleaseInput, GateInput, RetriggerInput };

    /// The largest whole number an input is read as (keeps every count an int).
    static constexpr double maxInputValue = 1e7;

    /// Type id, name prefix, 6 sample inputs, 2 outputs, GUI kind None.
    /// GUI thread; takes the engine lock.
    BasicADSREnvelope();

    /// Allocates and names the channels, idles the envelope. GUI thread; takes the engine lock.
    bool init() override;

    /// GUI thread; caller holds the engine lock.
    void firstInputLinked(std::uint16_t channelId) override { linked_.linked(channelId); }
    /// GUI thread; caller holds the engine lock.
    void lastInputUnlinked(std::uint16_t channelId) override { linked_.unlinked(channelId); }

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// An input value as a whole number: |trunc(x)|, NaN as 0, at most maxInputValue.
    /// Any thread; lock-free.
    static double wholeValue(float x);

    /// The envelope's stage and level. Processing thread only; does not allocate.
    const AdsrKernel& getKernel() const { return kernel_; }

private:
    LinkedInputs linked_;
    AdsrKernel kernel_;
};

}  // namespace sarnox
