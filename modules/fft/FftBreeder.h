// The breeder: two spectral streams of one kind blended bin by bin, with a fixed ratio or random weights.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/fft/FftStream.h"

namespace sarnox {

/// Blends inputs 0 (A) and 1 (B) of one stream kind: with "Crazy Genetics"
/// off every value is ratio * A + (1 - ratio) * B ("Breed Ratio"); with it on
/// every value gets its own weight d drawn from the program-wide generator,
/// d * A + (1 - d) * B, the generator being reseeded with the block's time at
/// the start of each block (frame after frame, value after value). So every
/// output lies between its A and B, the weights change from block to block,
/// and a block processed again at the same time gets the same weights.
/// FrequencyBreeder and MagnitudeBreeder are the two classes.
class SpectralBreeder : public Gizmol {
public:
    enum ParameterId { BreedRatioParameter = 0, CrazyGeneticsParameter = 1 };
    enum InputChannel { InputA = 0, InputB = 1 };

    /// Allocates the channels and applies the parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// id -1 or 0: the weights from "Breed Ratio" and the random flag; id 1:
    /// the random flag. Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    void processSamples(float**, float**, int) override {}
    /// One block of the magnitude kind. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// One block of the frequency kind. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The weight of A. Any thread; lock-free.
    float getWeightA() const { return weightA_.load(std::memory_order_relaxed); }
    /// Whether the weights are drawn at random. Any thread; lock-free.
    bool isRandom() const { return random_.load(std::memory_order_relaxed); }

protected:
    /// Type id, name prefix, two inputs and one output of the stream's kind,
    /// GUI kind 0, the two parameters. GUI thread; takes no lock.
    SpectralBreeder(SpectralStream stream, const char* typeId, const char* namePrefix);

private:
    void breed(float*** inputs, float*** outputs, int frameLength);

    const SpectralStream stream_;
    std::atomic<float> weightA_{0.5f};  // the weight of B is 1 - weightA_, taken with it once per block
    std::atomic<bool> random_{false};
};

}  // namespace sarnox
