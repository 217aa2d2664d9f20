// The benchmark's stand-in for an audio output device: a module with a stereo input that drives the blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/BlockDriver.h"
#include "engine/DeviceModule.h"
#include "engine/Gizmol.h"

namespace sarnox::bench {

/// A stereo output that drives the blocks as an audio device does, without a
/// sound card. It is placed in the layout's root group like a device module,
/// and what it plays is linked into its two sample inputs with the group's
/// links (input 0 left, input 1 right; several links into one side sum). Each
/// block it pulls both inputs through those links, as a device output does in
/// its stream callback. The benchmark calls DeviceManager::runBlock with it as
/// fast as it can.
class OfflineSink : public Gizmol, public BlockDriver, public DeviceModule {
public:
    /// The type id (no factory makes the sink; layouts never hold it).
    static constexpr const char* kTypeId = "com.sarnox.bench.OfflineSink";

    /// The sink's input channel ids.
    enum class Side : std::uint16_t { Left = 0, Right = 1 };

    /// Type id, name "Offline Sink", two sample inputs, no outputs, no editor.
    /// GUI thread; takes no lock.
    OfflineSink();

    /// Allocates the channels and the two output blocks. GUI thread; takes the engine lock.
    bool init() override;

    /// Pulls both inputs for the block, each into its side, and adds the
    /// block's energy. Processing thread only; does not allocate.
    void pullOutputs(std::int64_t timeSamples) override;
    /// Zeroes both sides. Processing thread only; does not allocate.
    void silenceOutputs() override;

    /// Nothing to open: the benchmark loop is the callback. GUI thread; caller holds the engine lock.
    bool startDevice() override { return true; }
    /// GUI thread; caller holds the engine lock.
    void stopDevice() override {}

    /// The sink is pulled by nobody: it does its work in pullOutputs.
    /// Processing thread only; does not allocate.
    void processSamples(float**, float**, int) override {}
    /// Processing thread only; does not allocate.
    void processMagnitudes(float***, float***, int) override {}
    /// Processing thread only; does not allocate.
    void processFrequencies(float***, float***, int) override {}
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The last block of one side. Processing thread only; does not allocate.
    const std::vector<float>& output(Side side) const { return side == Side::Left ? left_ : right_; }
    /// Sum of squares of every sample delivered so far, both sides.
    /// Processing thread only; does not allocate.
    double energy() const { return energy_; }
    /// False once a sample delivered was NaN or infinite. Processing thread only; does not allocate.
    bool allFinite() const { return allFinite_; }
    /// Blocks pulled so far. Processing thread only; does not allocate.
    std::int64_t blocksPulled() const { return blocksPulled_; }

    /// Keeps the first frames it delivers from now on, at most that many,
    /// interleaved left then right (what was kept before is dropped). The room
    /// is taken here, so the blocks allocate nothing. GUI thread, before the
    /// run; takes no lock.
    void keepFrames(std::size_t frames);
    /// What was kept, interleaved left then right. GUI thread, after the run.
    const std::vector<float>& keptSamples() const { return kept_; }

private:
    std::vector<float> left_;
    std::vector<float> right_;
    double energy_ = 0.0;
    bool allFinite_ = true;
    std::int64_t blocksPulled_ = 0;
    std::vector<float> kept_;
    std::size_t keepLimit_ = 0;  // samples to keep at most (room reserved)
};

}  // namespace sarnox::bench
