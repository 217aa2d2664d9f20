// The audio buffer: a stereo loop buffer of up to five seconds that passes, captures or plays back.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.AudioBuffer": "Mode" 0 passes the inputs through, 1 captures
/// them block by block into the buffer while passing them through, 2 plays
/// the buffer back in a loop of "Buffer Size" seconds (whole blocks of the
/// five-second buffer). Every output is scaled by "Playback Amplitude", which
/// ramps over a block to each new value. A change of mode restarts at row 0.
///
/// The buffers are allocated once at init; "Buffer Size" only selects how
/// many rows are used.
class AudioBuffer : public Gizmol {
public:
    enum ParameterId {
        ModeParameter = 0,
        BufferSizeParameter,
        BitDepthParameter,
        FileParameter,
        RecordingParameter,
        PlaybackAmplitudeParameter
    };
    enum Mode { Passthrough = 0, Capture = 1, Playback = 2 };

    /// Seconds the buffer holds at most.
    static constexpr int kSeconds = 5;

    /// Type id, name prefix, 2 inputs, 2 outputs, the parameters. GUI thread; takes the engine lock.
    AudioBuffer();

    /// Allocates the channels and the buffers (N = whole blocks in five
    /// seconds), applies the parameters; the output fades in over the first
    /// block. GUI thread; takes the engine lock; allocates.
    bool init() override;

    /// Takes mode, rows in use and bit depth. Any thread; does not allocate.
    void parameterChanged(int id) override;

    /// The decibel text of "Playback Amplitude". GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// One block. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Rows of the whole buffer (N) and rows in use. Any thread; lock-free.
    int totalBlocks() const { return totalBlocks_; }
    int bufferBlocks() const { return bufferBlocks_.load(std::memory_order_relaxed); }
    /// 16, 24 or 32. Any thread; lock-free.
    int bitDepth() const { return bitDepth_.load(std::memory_order_relaxed); }
    /// The row the next block uses. Processing thread, or tests between blocks.
    int blockIndex() const { return blockIndex_; }
    /// Row r of a channel (0 left, 1 right). Tests between blocks.
    const float* row(int channel, int r) const;

private:
    int blockSize_ = 0;
    int totalBlocks_ = 0;
    std::vector<float> left_;
    std::vector<float> right_;
    std::atomic<int> mode_{0};
    std::atomic<int> bufferBlocks_{0};
    std::atomic<int> bitDepth_{16};
    std::atomic<float> amplitude_{0.0f};
    int previousMode_ = 3;
    int blockIndex_ = 0;
    float current_ = 0.0f;
};

}  // namespace sarnox
