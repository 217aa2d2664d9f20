// The delay line module: a per-sample delay in samples, read by one of six interpolations.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/DelayLineKernel.h"
#include "modules/RingDelay.h"

namespace sarnox {

/// "com.sarnox.DelayLine": input 0 delayed by the length in samples of input 1
/// (0 to 65535, read on every sample; unlinked it is 0), read between ring
/// entries by the "Interpolation" choice. A length of 0 passes the input
/// through; the 4-point kinds delay by at least 1 sample and the 6-point
/// spline by at least 2.
class DelayLine : public Gizmol {
public:
    enum ParameterId { InterpolationParameter = 0 };

    /// Type id, name prefix, 2 sample inputs, 1 output, the parameter "Interpolation".
    /// GUI thread; takes the engine lock.
    DelayLine();

    /// Makes the ring (room for the longest delay of every kind), allocates and
    /// names the channels, applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Interpolation" from the next block.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Zeroes the ring. GUI thread; caller holds the engine lock.
    void resetState() override;

    /// The length input is read from its first link on. GUI thread; caller holds the engine lock.
    void firstInputLinked(std::uint16_t channelId) override;
    /// GUI thread; caller holds the engine lock.
    void lastInputUnlinked(std::uint16_t channelId) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The interpolation in force from the next block. Any thread; lock-free.
    int getInterpolation() const { return interpolation_.load(std::memory_order_relaxed); }
    /// Entries in the ring. GUI thread; takes no lock.
    int getRingSize() const { return ring_.size(); }

private:
    static constexpr std::uint16_t lengthChannel = 1;

    std::atomic<int> interpolation_{0};
    std::atomic<bool> lengthLinked_{false};
    RingDelay ring_;
};

}  // namespace sarnox
