// The time-domain convolver module: block-wise direct convolution of two streams.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.TimeDomainConvolver": each block, output 0 is the convolution
/// of the first half of input 0 with the first half of input 1, output 1 that
/// of the second halves; the last sample of each output block is 0 and nothing
/// is carried into the next block. Without an editor and without parameters.
class TimeDomainConvolver : public Gizmol {
public:
    /// Type id, name prefix, 2 sample inputs, 2 outputs, no editor.
    /// GUI thread; takes the engine lock.
    TimeDomainConvolver();

    /// Allocates the channels. GUI thread; takes the engine lock.
    bool init() override;

    /// Keeps count of the linked inputs: with either unlinked the outputs are silent.
    /// GUI thread; caller holds the engine lock.
    void firstInputLinked(std::uint16_t channelId) override;
    /// GUI thread; caller holds the engine lock.
    void lastInputUnlinked(std::uint16_t channelId) override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    std::atomic<bool> linked_[2] = {false, false};
};

}  // namespace sarnox
