// The unit converter module: control values converted between time, frequency, decibel, note and cent units.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/DeferredRename.h"

namespace sarnox {

/// "com.sarnox.UnitConverter": output 0 is input 0 converted by one of the
/// ten conversions of UnitConverterKernel (milliseconds and samples, period
/// and frequency, decibels and linear gain, MIDI notes and frequencies, cents
/// and frequency ratios). Choosing a conversion on its own names the module
/// after it ("samples to ms"); applying all parameters (init, a layout) keeps the name.
class UnitConverter : public Gizmol {
public:
    enum ParameterId { OperatorParameter = 0 };

    /// Type id, name prefix, 1 sample input, 1 output, the parameter "Operator".
    /// GUI thread; takes the engine lock.
    UnitConverter();

    /// Takes the time factors of the sample rate in force, allocates the
    /// channels and applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// -1: takes the conversion; 0: takes it and names the module after it.
    /// An index outside the table is held to it. Processing thread only; does
    /// not allocate (the GUI thread calls it too, and then the module is renamed at once).
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The conversion in use. Any thread; lock-free.
    int getConversion() const { return conversion_.load(std::memory_order_relaxed); }

    /// The rename helper (tests run its GUI idle). GUI thread; takes no lock.
    DeferredRename& renamer() { return renamer_; }

private:
    std::atomic<int> conversion_{0};
    float samplesPerMs_ = 0.0f;
    float msPerSample_ = 0.0f;
    DeferredRename renamer_;
};

}  // namespace sarnox
