// The per-bin binary operator on two spectral streams of one kind, its operator changing only at an FFT hop.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Gizmol.h"
#include "modules/fft/FftHopListener.h"
#include "modules/fft/FftStream.h"

namespace sarnox {

/// Applies one of six operators bin by bin to inputs 0 (A) and 1 (B) of one
/// stream kind: "+", "-", "*", "/" (1 where |B| <= 5e-10), "MAX" (the larger)
/// and "MIN" (the smaller). A chosen operator is pending until the next FFT
/// hop, so frames of one hop never see two operators; init() applies the
/// stored operator at once. FrequencyBinaryOperator and MagBinaryOperator are
/// the two final classes; each joins the hop clock last in its constructor and
/// leaves it first in its destructor.
class SpectralBinaryOperator : public Gizmol, public SpectralHopListener {
public:
    enum ParameterId { OperatorParameter = 0 };
    enum InputChannel { InputA = 0, InputB = 1 };

    /// Allocates the channels; the current and the pending operator both take
    /// "Operator". GUI thread; takes the engine lock.
    bool init() override;

    /// id -1 sets both operators, id 0 only the pending one (clamped to the
    /// table). Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// The current operator takes the pending one. Processing thread only; does not allocate.
    void fftHop(std::int64_t timeSamples) override;

    void processSamples(float**, float**, int) override {}
    /// One block of the magnitude kind. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// One block of the frequency kind. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The operator frames use now. Any thread; lock-free.
    int getCurrentOperator() const { return current_.load(std::memory_order_relaxed); }
    /// The operator the next hop installs. Any thread; lock-free.
    int getPendingOperator() const { return pending_.load(std::memory_order_relaxed); }

protected:
    /// Type id, name prefix, two inputs and one output of the stream's kind,
    /// GUI kind 0 and the "Operator" choice. GUI thread; takes no lock.
    SpectralBinaryOperator(SpectralStream stream, const char* typeId, const char* namePrefix);

private:
    void combine(float*** inputs, float*** outputs, int frameLength);

    const SpectralStream stream_;
    std::atomic<int> pending_{0};  // written by parameter changes, read by the hop
    std::atomic<int> current_{0};  // written by the hop (and by init), read by processing
};

}  // namespace sarnox
