// The biquad filter module: parameter, channel names and the per-block coefficients and loop.
#include "modules/Filter.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

Filter::Filter() {
    setType("com.sarnox.BiquadFilter");
    namePrefix_ = "Biquad Filter";
    channelCounts_.sampleIn = 3;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    // Indices 0 to 6 follow the label order below; parameterChanged maps them through
    // BiquadKernel::typeFromIndex.
    Parameter* type = addParameter(std::make_unique<Parameter>(this, FilterTypeParameter, tr("Filter Type"), 0.0f,
                                                               ParameterWidget::Choice, true, "", 0, 0.0f, 6.0f,
                                                               1.0f, ParameterCurve::Linear));
    type->setChoices({tr("Low pass"), tr("High pass"), tr("Band pass"), tr("Notch"), tr("Peaking band"),
                      tr("Low shelf"), tr("High shelf")});
}

bool Filter::init() {
    // The state is reset before the channels are allocated, so even an init that fails leaves a
    // fresh kernel, 440 Hz and 2 octaves.
    kernel_ = BiquadKernel();
    frequencyHz_ = 440.0;
    bandwidthOctaves_ = 2.0;
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Sample Input");
    setChannelLongName(true, 1, "Frequency Input (Hz) [0, " + formatFloat(StaticDSP::nyquist) + "]");
    setChannelLongName(true, 2, "Q/Bandwidth Input [0, 10]");
    // This stores the type and, if it differs from the one held, raises the pending clear that the
    // first block consumes; the call below then fills the coefficients, so getCoefficients holds
    // those of 440 Hz and 2 octaves before any block.
    parameterChanged(-1);
    // The coefficients of the stored frequency and bandwidth, before any block.
    kernel_.computeCoefficients(BiquadKernel::typeFromIndex(type_.load(std::memory_order_relaxed)), gainDb,
                                frequencyHz_, bandwidthOctaves_, StaticDSP::twoPi, StaticDSP::sampleRateF);
    return true;
}

void Filter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == FilterTypeParameter) {
        int type = 0;
        if (Parameter* parameter = getParameter(FilterTypeParameter)) parameter->getInt(type);
        const int fresh = static_cast<int>(BiquadKernel::typeFromIndex(type));
        // exchange stores and compares in one step, so only a real change raises the flag;
        // re-applying the same type, as init's -1 call may, keeps the history. The release pairs
        // with the acquire in processSamples.
        if (type_.exchange(fresh, std::memory_order_relaxed) != fresh) {
            historyClearPending_.store(true, std::memory_order_release);
        }
    }
}

void Filter::resetState() { kernel_.resetHistory(); }

void Filter::clearOutputs() {
    Gizmol::clearOutputs();
    kernel_.resetHistory();
}

void Filter::firstInputLinked(std::uint16_t channelId) {
    if (channelId == bandwidthChannel) bandwidthLinked_.store(true, std::memory_order_relaxed);
}

void Filter::lastInputUnlinked(std::uint16_t channelId) {
    if (channelId == bandwidthChannel) bandwidthLinked_.store(false, std::memory_order_relaxed);
}

void Filter::processSamples(float** inputs, float** outputs, int frames) {
    // Consuming the flag here clears the history once per type change, before the new type's
    // coefficients run.
    if (historyClearPending_.exchange(false, std::memory_order_acquire)) kernel_.resetHistory();
    const float nyquist = StaticDSP::nyquist;
    frequencyHz_ = BiquadKernel::clampFrequency(inputs[1][0], nyquist);
    // An unlinked bandwidth reads 1 octave, not init's 2, so the first block can change the
    // coefficients init made.
    bandwidthOctaves_ =
        bandwidthLinked_.load(std::memory_order_relaxed) ? BiquadKernel::clampBandwidth(inputs[2][0]) : 1.0;
    kernel_.computeCoefficients(BiquadKernel::typeFromIndex(type_.load(std::memory_order_relaxed)), gainDb,
                                frequencyHz_, bandwidthOctaves_, StaticDSP::twoPi, StaticDSP::sampleRateF);
    kernel_.process(inputs[0], outputs[0], frames);
}

}  // namespace sarnox
