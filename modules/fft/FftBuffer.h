// The spectral buffer: records a stretch of one spectral stream and plays it back in a loop.
#pragma once

#include <atomic>
#include <cstddef>

#include "engine/Gizmol.h"
#include "modules/fft/FftStream.h"

namespace sarnox {

/// One input and one output of a stream kind and a store of slots, one block
/// of frames per slot. "Mode" 0 "Passthrough" copies the input; 1 "Capture"
/// copies it and records it, slot after slot; 2 "Playback" outputs the slots
/// in turn. Capture and playback loop over the first length slots, length
/// being "Buffer Size" (0 to 5 s) in blocks at the sample rate and block size
/// in use; every change of mode starts again at slot 0, so playback after a
/// capture starts with the capture's first slot. The store is zeroed when it
/// is made (never-captured slots play silence) and holds 5 s, or as many
/// blocks as maxStoreFloats allows when that is less.
/// FrequencyBuffer and MagnitudeBuffer are the two classes.
class SpectralBuffer : public Gizmol {
public:
    enum ParameterId { ModeParameter = 0, BufferSizeParameter = 1 };
    enum Mode { Passthrough = 0, Capture = 1, Playback = 2 };
    static constexpr int modeCount = 3;
    /// Seconds the store holds (the top of "Buffer Size").
    static constexpr float maxSeconds = 5.0f;
    /// The most floats one store may take (64 MiB).
    static constexpr std::size_t maxStoreFloats = std::size_t{16} * 1024 * 1024;

    ~SpectralBuffer() override;

    /// Allocates the channels and the zeroed store, applies the parameters;
    /// false when the store cannot be had. GUI thread; takes the engine lock.
    bool init() override;

    /// id 0 or -1: the mode (clamped to the three); id 1 or -1: the loop
    /// length from "Buffer Size" (clamped to 0 .. the capacity).
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    void processSamples(float**, float**, int) override {}
    /// One block of the magnitude kind. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// One block of the frequency kind. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Slots in the store. GUI thread; takes no lock.
    int getCapacity() const { return capacity_; }
    /// The loop length in slots. Any thread; lock-free.
    int getLength() const { return length_.load(std::memory_order_relaxed); }
    /// The mode in use. Any thread; lock-free.
    int getMode() const { return mode_.load(std::memory_order_relaxed); }
    /// The slot the next block uses (before the restart rules). Processing thread only; does not allocate.
    int getPosition() const { return position_; }

protected:
    /// Type id, name prefix, one input and one output of the stream's kind,
    /// GUI kind 0, the two parameters. GUI thread; takes no lock.
    SpectralBuffer(SpectralStream stream, const char* typeId, const char* namePrefix);

private:
    void step(float** inputs, float** outputs, int frameLength);
    float* slot(int frame, int position) const;

    const SpectralStream stream_;
    float* store_ = nullptr;  // capacity slots of framesPerBlock frames of frameLength floats
    int capacity_ = 0;
    int frameLength_ = 0;
    int framesPerBlock_ = 0;
    std::atomic<int> mode_{Passthrough};
    std::atomic<int> length_{0};
    int previousMode_ = modeCount;  // no mode: the first block starts at slot 0
    int position_ = 0;              // processing thread
};

}  // namespace sarnox
