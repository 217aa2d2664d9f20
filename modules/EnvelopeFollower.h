// The envelope follower module: follows the amplitude of its input with attack and release times.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/EnvelopeFollowerKernel.h"

namespace sarnox {

/// "com.sarnox.EnvelopeFollower": output 0 follows |input 0|, rising with the
/// "Attack" time and falling with the "Release" time (each the time to cover
/// 99 % of a step); output 1 is 1 while the envelope is above 0.0001.
/// Stopping the engine sets the envelope to 0.
class EnvelopeFollower : public Gizmol {
public:
    enum ParameterId { AttackParameter = 0, ReleaseParameter = 1 };

    /// Type id, name prefix, 1 sample input, 2 outputs, the two parameters.
    /// GUI thread; takes the engine lock.
    EnvelopeFollower();

    /// Allocates the channels, sets the envelope to 0, applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Recomputes the factor of the changed time (both for -1). Processing
    /// thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the outputs and the envelope. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The factors. Any thread; lock-free.
    float getAttackFactor() const { return attackFactor_.load(std::memory_order_relaxed); }
    float getReleaseFactor() const { return releaseFactor_.load(std::memory_order_relaxed); }
    /// The envelope. Processing thread only; does not allocate.
    float getEnvelope() const { return kernel_.envelope; }

private:
    float factorOf(int id) const;

    std::atomic<float> attackFactor_{0.0f};
    std::atomic<float> releaseFactor_{0.0f};
    EnvelopeFollowerKernel kernel_;
};

}  // namespace sarnox
