// The buffer granulator: live input recorded into a 100-block ring and played back as grains.
#pragma once

#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"
#include "modules/GrainEngine.h"

namespace sarnox {

/// "com.sarnox.BufferGranulator": inputs 0 and 1 are recorded block by block
/// into two rings of 100 blocks; the two-voice grain engine plays outputs 0
/// and 1 from them. "Freeze" stops the recording so the grains keep playing
/// what the rings hold; stopping processing empties the rings.
///
/// The fade table is allocated once at its largest size (100 blocks); a
/// shorter "Fade" rewrites its first entries under the engine lock, so the
/// processing thread never reads a table being freed or half written.
class BufferGranulator : public Gizmol {
public:
    enum ParameterId {
        MinStaticLengthParameter = 0,
        MaxStaticLengthParameter,
        ZeroPercentParameter,
        MinPitchParameter,
        MaxPitchParameter,
        ChangePitchParameter,
        Stretch1Parameter,
        Stretch2Parameter,
        FadeParameter,
        FreezeParameter
    };

    /// Blocks the rings hold.
    static constexpr int kRingBlocks = 100;

    /// Type id, name prefix, 2 inputs, 2 outputs, the parameters, the rings
    /// (zeroed) and the fade table. GUI thread; takes the engine lock.
    BufferGranulator();

    /// Allocates the channels, builds the fade table, applies the parameters.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// "Fade" (and -1): new fade length and table; on the processing thread the
    /// change waits for the GUI thread. GUI thread; takes the engine lock.
    void parameterChanged(int id) override;

    /// Clears the outputs and zeroes both rings (processing stopped). GUI thread; takes no lock.
    void clearOutputs() override;

    /// Records the block (unless frozen) and runs the grains. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// For tests: the engine, the rings, the fade table and the next block slot.
    const GrainEngine<true>& engine() const { return engine_; }
    const std::vector<float>& ring(int channel) const { return channel == 0 ? left_ : right_; }
    const float* fadeTable() const { return fade_.data(); }
    int fadeLength() const { return fadeLength_; }
    int writeSlot() const { return writeSlot_; }

private:
    int blockSize_;
    int ringSize_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> fade_;
    int fadeLength_;
    int writeSlot_ = 0;
    GrainEngine<true> engine_;
    GuiHandOver handOver_{*this};
};

}  // namespace sarnox
