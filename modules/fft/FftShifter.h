// The spectral shifter: a frame of one stream rotated across its bins and offset, clamped to the stream's range.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "modules/fft/FftStream.h"

namespace sarnox {

/// One input and one output of a stream kind. "Horizontal Shift" (-1 .. 1)
/// rotates every frame by that fraction of its length (rounded to whole
/// values; positive moves values to higher bins and the last ones wrap to the
/// start; any shift wraps by a true modulo); "Vertical Shift" (-1 .. 1) adds
/// that fraction of the range to every value, and the result is held to the
/// range. FrequencyShifter (range 0 .. sample rate / 2 Hz) and
/// MagnitudeShifter (range 0 .. 1) are the two classes.
class SpectralShifter : public Gizmol {
public:
    enum ParameterId { HorizontalShiftParameter = 0, VerticalShiftParameter = 1 };

    /// Allocates the channels and applies the parameters. GUI thread; takes the engine lock.
    bool init() override;

    /// id 0 or -1: the horizontal shift; id 1 or -1: the offset.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    void processSamples(float**, float**, int) override {}
    /// One block of the magnitude kind. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// One block of the frequency kind. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// The horizontal shift as a fraction of the frame. Any thread; lock-free.
    float getShiftFraction() const { return shiftFraction_.load(std::memory_order_relaxed); }
    /// The vertical shift in the stream's unit. Any thread; lock-free.
    float getOffset() const { return offset_.load(std::memory_order_relaxed); }

protected:
    /// Type id, name prefix, one input and one output of the stream's kind,
    /// GUI kind 0, the two parameters; top is the upper end of the range.
    /// GUI thread; takes no lock.
    SpectralShifter(SpectralStream stream, const char* typeId, const char* namePrefix, float top);

private:
    void shift(float** inputs, float** outputs, int frameLength);

    const SpectralStream stream_;
    const float top_;
    std::atomic<float> shiftFraction_{0.0f};  // times the frame length: the shift in values
    std::atomic<float> offset_{0.0f};
};

}  // namespace sarnox
