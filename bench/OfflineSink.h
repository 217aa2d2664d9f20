// The benchmark's stand-in for an audio output device: pulls chosen outputs into a stereo pair each block.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/BlockDriver.h"
#include "engine/DeviceModule.h"
#include "engine/Gizmol.h"

namespace sarnox::bench {

/// A stereo output that drives the blocks as an audio device does, without a
/// sound card: each block it asks every producer linked into its left and
/// right outputs for that block's samples and sums them, as a device output
/// with several links does. The benchmark calls DeviceManager::runBlock with it
/// as fast as it can.
class OfflineSink : public BlockDriver, public DeviceModule {
public:
    enum class Side { Left = 0, Right = 1 };

    /// An output of blockSize samples per side. GUI thread; takes no lock.
    explicit OfflineSink(int blockSize);

    /// Adds a producer's sample output to one side. GUI thread; takes the engine lock.
    void connect(Gizmol& producer, std::uint16_t outputChannel, Side side);

    /// Pulls every connected output for the block and sums each side.
    /// Processing thread only; does not allocate.
    void pullOutputs(std::int64_t timeSamples) override;
    /// Zeroes both sides. Processing thread only; does not allocate.
    void silenceOutputs() override;

    /// Nothing to open: the benchmark loop is the callback. GUI thread; caller holds the engine lock.
    bool startDevice() override { return true; }
    /// GUI thread; caller holds the engine lock.
    void stopDevice() override {}

    /// The last block of one side. Any thread; lock-free.
    const std::vector<float>& output(Side side) const { return side == Side::Left ? left_ : right_; }
    /// Sum of squares of every sample delivered so far (a check that sound came out).
    /// Processing thread only; does not allocate.
    double energy() const { return energy_; }
    /// Blocks pulled so far. Processing thread only; does not allocate.
    std::int64_t blocksPulled() const { return blocksPulled_; }

private:
    struct Tap {
        Gizmol* producer;
        std::uint16_t channel;
        Side side;
    };

    int blockSize_;
    std::vector<Tap> taps_;
    std::vector<float> left_;
    std::vector<float> right_;
    MidiEventList midiScratch_;
    std::vector<float*> frameScratch_;
    double energy_ = 0.0;
    std::int64_t blocksPulled_ = 0;
};

}  // namespace sarnox::bench
