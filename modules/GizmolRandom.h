// The random generator module: random values at a rate, held or interpolated, or white noise.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/RandomSegmentKernel.h"

namespace sarnox {

/// "com.sarnox.Random": draws from the program-wide generator. Input 0 is the
/// rate of new values in Hz (read on every sample; its first sample of the block
/// at 0 or at or above the sample rate makes the block white noise), input 1 the
/// amplitude. "Interpolate between values" ramps from one value to the next
/// instead of holding it.
class GizmolRandom : public Gizmol {
public:
    enum ParameterId { InterpolateParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameter
    /// "Interpolate between values". GUI thread; takes the engine lock.
    GizmolRandom();

    /// Allocates and names the channels and applies the parameter.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Interpolate between values" from the next block.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the output and restarts the segments (counter 1, values and period 0).
    /// GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Whether the output ramps between values. Any thread; lock-free.
    bool isInterpolating() const { return interpolate_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> interpolate_{false};
    RandomSegmentKernel kernel_;
};

}  // namespace sarnox
