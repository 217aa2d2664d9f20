// The spectral shifter: parameters and the per-frame rotation.
#include "modules/fft/FftShifter.h"

#include "engine/Parameter.h"
#include "modules/fft/FftShiftKernel.h"
#include "platform/Translation.h"

namespace sarnox {

// top_ is both the range the outputs are clamped to and the scale of the vertical shift.
SpectralShifter::SpectralShifter(SpectralStream stream, const char* typeId, const char* namePrefix, float top)
    : stream_(stream), top_(top) {
    setType(typeId);
    namePrefix_ = namePrefix;
    channelCounts_ = spectralChannelCounts(stream, 1, 1);
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, HorizontalShiftParameter, tr("Horizontal Shift"), 0.0f,
                                             ParameterWidget::Slider, true, "x", 3, -1.0f, 1.0f, 0.1f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, VerticalShiftParameter, tr("Vertical Shift"), 0.0f,
                                             ParameterWidget::Slider, true, "", 3, -1.0f, 1.0f, 0.1f,
                                             ParameterCurve::Linear));
}

bool SpectralShifter::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void SpectralShifter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // The horizontal shift is kept as a fraction; it becomes whole values in shift(), where the
    // frame length is known.
    if (id == -1 || id == HorizontalShiftParameter) {
        float fraction = 0.0f;
        if (Parameter* parameter = getParameter(HorizontalShiftParameter)) parameter->getFloat(fraction);
        shiftFraction_.store(fraction, std::memory_order_relaxed);
    }
    if (id == -1 || id == VerticalShiftParameter) {
        float fraction = 0.0f;
        if (Parameter* parameter = getParameter(VerticalShiftParameter)) parameter->getFloat(fraction);
        // The offset is stored in the stream's unit: with top 1 a vertical shift of -0.25
        // subtracts 0.25 from every value before the clamp.
        offset_.store(fraction * top_, std::memory_order_relaxed);
    }
}

void SpectralShifter::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    // Only the call that matches stream_ shifts; the call for the other stream kind does nothing.
    if (stream_ == SpectralStream::Magnitudes) shift(inputs[0], outputs[0], frameLength);
}

void SpectralShifter::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    if (stream_ == SpectralStream::Frequencies) shift(inputs[0], outputs[0], frameLength);
}

void SpectralShifter::shift(float** inputs, float** outputs, int frameLength) {
    // For 512 values a fraction of 0.25 gives 128, and -0.25 gives -128, which rotation() turns
    // into 384.
    const float shiftValues = static_cast<float>(frameLength) * shiftFraction_.load(std::memory_order_relaxed);
    // Rotation and offset are read once, so every frame of a block gets the same shift even if a
    // parameter changes meanwhile.
    const int s = SpectralShiftKernel::rotation(shiftValues, frameLength);
    const float offset = offset_.load(std::memory_order_relaxed);
    for (int f = 0; f < getFramesPerBlock(); ++f)
        SpectralShiftKernel::run(inputs[f], outputs[f], frameLength, s, offset, top_);
}

}  // namespace sarnox
