// The biquad filter module: seven cookbook types with cutoff and bandwidth read once per block.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/BiquadKernel.h"

namespace sarnox {

/// "com.sarnox.BiquadFilter": filters input 0 with the biquad of the "Filter
/// Type" choice. The cutoff (input 1, Hz) and the bandwidth (input 2, octaves)
/// are read at the first sample of each block; an unlinked cutoff reads 0.1 Hz,
/// an unlinked bandwidth 1 octave. The peaking and shelving types always work
/// with a gain of -12 dB. Changing the type clears the history.
class Filter : public Gizmol {
public:
    enum ParameterId { FilterTypeParameter = 0 };
    /// The gain of the peaking and shelving types; nothing changes it.
    static constexpr double gainDb = -12.0;

    /// Type id, name prefix, 3 sample inputs, 1 output, the parameter "Filter Type".
    /// GUI thread; takes the engine lock.
    Filter();

    /// Sets frequency 440, bandwidth 2 and clear history, allocates and names
    /// the channels, applies the parameter. GUI thread; takes the engine lock.
    bool init() override;

    /// Applies "Filter Type" from the next block; a type other than the one
    /// before clears the history at that block. Processing thread only; does
    /// not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Clears the history. GUI thread; caller holds the engine lock.
    void resetState() override;
    /// Zeroes the output and clears the history. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// The bandwidth input counts as linked from its first link on.
    /// GUI thread; caller holds the engine lock.
    void firstInputLinked(std::uint16_t channelId) override;
    /// GUI thread; caller holds the engine lock.
    void lastInputUnlinked(std::uint16_t channelId) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The filter type in force from the next block. Any thread; lock-free.
    int getFilterType() const { return type_.load(std::memory_order_relaxed); }
    /// The frequency and bandwidth of the last block. Processing thread only; does not allocate.
    double getFrequency() const { return frequencyHz_; }
    double getBandwidth() const { return bandwidthOctaves_; }
    /// The coefficients in use. Processing thread only; does not allocate.
    const BiquadKernel::Coefficients& getCoefficients() const { return kernel_.coefficients; }

private:
    static constexpr std::uint16_t bandwidthChannel = 2;

    std::atomic<int> type_{0};
    std::atomic<bool> bandwidthLinked_{false};
    std::atomic<bool> historyClearPending_{false};
    double frequencyHz_ = 440.0;
    double bandwidthOctaves_ = 2.0;
    BiquadKernel kernel_;
};

}  // namespace sarnox
