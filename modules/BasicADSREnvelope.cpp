// The basic ADSR envelope module: channel names, the per-block times and the block.
#include "modules/BasicADSREnvelope.h"

#include <cmath>

#include "engine/StaticDSP.h"

namespace sarnox {

BasicADSREnvelope::BasicADSREnvelope() {
    setType("com.sarnox.BasicADSREnvelope");
    namePrefix_ = "Basic ADSR Envelope";
    channelCounts_.sampleIn = 6;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::None;
}

bool BasicADSREnvelope::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, AttackInput, "Attack Time (ms) [0,...]");
    setChannelLongName(true, DecayInput, "Decay Time (ms) [0,...]");
    setChannelLongName(true, SustainInput, "Sustain (%) [0,...]");
    setChannelLongName(true, ReleaseInput, "Release Time (ms) [0,...]");
    setChannelLongName(true, GateInput, "Gate Input");
    setChannelLongName(true, RetriggerInput, "Retrigger Input");
    setChannelLongName(false, 0, "Envelope Output");
    setChannelLongName(false, 1, "Activity gate");
    // Idles the envelope so a re-initialised module starts silent.
    kernel_.reset();
    parameterChanged(-1);
    return true;
}

// Negative values count by their magnitude, e.g. -2.7 gives fabs 2.7, then trunc gives 2.
double BasicADSREnvelope::wholeValue(float x) {
    const double magnitude = std::fabs(static_cast<double>(x));
    // The negated test also catches NaN, which compares false with everything: NaN gives 0, and
    // 1e9 gives maxInputValue.
    if (!(magnitude < maxInputValue)) return std::isnan(magnitude) ? 0.0 : maxInputValue;
    return std::trunc(magnitude);
}

void BasicADSREnvelope::processSamples(float** inputs, float** outputs, int frames) {
    const double rate = StaticDSP::sampleRate;
    // The four times are read only at sample 0 of each block; the sustain is whole percent scaled
    // to a fraction, e.g. 50.9 gives 50, then 0.5.
    const AdsrKernel::Rates rates = AdsrKernel::Rates::fromLengths(
        AdsrKernel::lengthSamples(wholeValue(inputs[AttackInput][0]), rate),
        AdsrKernel::lengthSamples(wholeValue(inputs[DecayInput][0]), rate),
        AdsrKernel::lengthSamples(wholeValue(inputs[ReleaseInput][0]), rate),
        wholeValue(inputs[SustainInput][0]) * 0.01);
    // An unlinked retrigger input passes nullptr instead of its buffer.
    kernel_.process(inputs[GateInput], linked_.has(RetriggerInput) ? inputs[RetriggerInput] : nullptr, outputs[0],
                    outputs[1], frames, rates);
}

}  // namespace sarnox
