// The delay line module: parameter, channel names, the ring's set-up and the per-block call of the kernel.
#include "modules/DelayLine.h"

#include <utility>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

DelayLine::DelayLine() {
    setType("com.sarnox.DelayLine");
    namePrefix_ = "Delay Line";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    Parameter* kind = addParameter(std::make_unique<Parameter>(this, InterpolationParameter, tr("Interpolation"), 0.0f,
                                                               ParameterWidget::Choice, true, "", 0, 0.0f, 5.0f, 1.0f,
                                                               ParameterCurve::Linear));
    kind->setChoices({tr("Truncation"), tr("Rounding"), tr("2-point linear"), tr("4-point spline4"),
                      tr("4-point hermite"), tr("6-point spline")});
}

bool DelayLine::init() {
    // Make the ring off the lock, swap it in under it, free the old one after.
    RingDelay fresh;
    // ringRequest is 65539 entries. The kernel does nothing on a ring smaller than that, so this
    // must happen before any block.
    fresh.setSize(DelayLineKernel::ringRequest);
    {
        EngineLockGuard guard;
        std::swap(ring_, fresh);
    }
    // Channels are allocated after the swap, so a failure here still leaves the new ring in place.
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Audio Input");
    setChannelLongName(true, 1, "Delay Length (in samples) [0, 65535]");
    parameterChanged(-1);
    return true;
}

void DelayLine::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // kind starts at 0, so a missing parameter gives truncation.
    int kind = 0;
    if (Parameter* parameter = getParameter(InterpolationParameter)) parameter->getInt(kind);
    // interpolationFromIndex clamps the index into 0 to 5, so any stored int names one of the six
    // kinds.
    interpolation_.store(static_cast<int>(DelayLineKernel::interpolationFromIndex(kind)), std::memory_order_relaxed);
}

// Only the ring's entries are zeroed; the link flag and interpolation are kept.
void DelayLine::resetState() { ring_.clear(); }

void DelayLine::firstInputLinked(std::uint16_t channelId) {
    // Only channel 1, the length input, is tracked; links to the audio input change nothing.
    if (channelId == lengthChannel) lengthLinked_.store(true, std::memory_order_relaxed);
}

void DelayLine::lastInputUnlinked(std::uint16_t channelId) {
    if (channelId == lengthChannel) lengthLinked_.store(false, std::memory_order_relaxed);
}

void DelayLine::processSamples(float** inputs, float** outputs, int frames) {
    const auto kind = static_cast<DelayLineKernel::Interpolation>(interpolation_.load(std::memory_order_relaxed));
    // An unlinked length makes the kernel use the constant delay 0 for the whole block. Truncation
    // and linear then pass the input through, the 4-point kinds raise it to 1 and the 6-point
    // spline to 2.
    const float* lengths = lengthLinked_.load(std::memory_order_relaxed) ? inputs[1] : nullptr;
    // Each length is split into whole entries and a fraction, for example 2.5 into 2 and 0.5,
    // before the chosen kind reads the ring.
    DelayLineKernel::process(ring_, kind, inputs[0], lengths, 0.0f, outputs[0], frames);
}

}  // namespace sarnox
