// The basic audio buffer: a mono sample memory read and written one sample at a time through a position input.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GuiHandOver.h"

namespace sarnox {

/// "com.sarnox.BasicAudioBuffer": per sample, input 1 gives a 1-based
/// position; when it lies in the buffer, output 0 is the stored sample if the
/// play gate (input 2) is exactly 1.0, and the audio input (input 0) is stored
/// there if the record gate (input 3) is exactly 1.0 (read before write).
/// Output 1 is the number of samples. The size is "Size in ms" in whole
/// seconds; a size outside 1 to 20000 ms is refused and the last accepted
/// size comes back. The buffer grows, never shrinks, in memory.
///
/// The resize holds the buffer's mutex (GUI thread); a block that cannot try
/// it outputs silence and the count.
class BasicAudioBuffer : public Gizmol {
public:
    enum ParameterId { SizeParameter = 0 };

    /// Type id, name prefix, 4 inputs, 2 outputs, "Size in ms". GUI thread; takes the engine lock.
    BasicAudioBuffer();

    /// Allocates the channels, names them, sizes the buffer. GUI thread; takes the engine lock.
    bool init() override;

    /// "Size in ms" (and -1): resize; on the processing thread the resize
    /// waits for the GUI thread. GUI thread; takes the buffer's mutex; allocates.
    void parameterChanged(int id) override;

    /// One block. Processing thread only; does not allocate; only tries the mutex.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Samples in use. Any thread; lock-free.
    int sampleCount() const { return count_.load(std::memory_order_acquire); }
    /// The size last accepted, ms. GUI thread; takes no lock.
    int allocatedMs() const { return allocatedMs_; }
    /// Samples held in memory. GUI thread; takes no lock.
    std::size_t capacity() const { return buffer_.size(); }

private:
    void resize();

    std::mutex mutex_;
    std::vector<float> buffer_;
    std::atomic<int> count_{0};
    int allocatedMs_ = 5000;
    bool allocated_ = false;
    GuiHandOver handOver_{*this};
};

}  // namespace sarnox
