// The ADSR envelope module: parameters, channel names and the block.
#include "modules/ADSREnvelope.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

ADSREnvelope::ADSREnvelope() {
    setType("com.sarnox.ADSREnvelope");
    namePrefix_ = "ADSR Envelope";
    channelCounts_.sampleIn = 2;
    channelCounts_.sampleOut = 2;
    guiKind_ = GuiKind::Generic;
    struct Row {
        int id;
        const char* name;
        const char* unit;
        float value, min, max;
    };
    // The release starts below its own minimum, as it always has.
    const Row rows[] = {{AttackParameter, "Attack", "ms", 5.0f, 0.2f, 1000.0f},
                        {DecayParameter, "Decay", "ms", 5.0f, 1.0f, 1000.0f},
                        {SustainParameter, "Sustain", "%", 75.0f, 0.0f, 100.0f},
                        {ReleaseParameter, "Release", "ms", 5.0f, 10.0f, 1000.0f}};
    for (const Row& row : rows) {
        // Each row becomes a linear slider with its unit, default and range, and its id matches
        // ParameterId so that parameterChanged can test it.
        addParameter(std::make_unique<Parameter>(this, row.id, tr(row.name), row.value, ParameterWidget::Slider, true,
                                                 row.unit, 3, row.min, row.max, 0.1f, ParameterCurve::Linear));
    }
}

bool ADSREnvelope::init() {
    // If allocation fails, init returns before any channel is named or the envelope is touched.
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Gate Input");
    setChannelLongName(true, 1, "Retrigger Input");
    setChannelLongName(false, 0, "Envelope Output");
    setChannelLongName(false, 1, "Activity gate");
    // The envelope is idled first; parameterChanged(-1) then fills every stored length and the
    // sustain level.
    kernel_.reset();
    parameterChanged(-1);
    return true;
}

double ADSREnvelope::readParameter(int id) const {
    float value = 0.0f;
    // A missing parameter reads as 0, which lengthSamples turns into 0 samples (run as one sample)
    // and sustainLevel turns into 0.
    if (Parameter* parameter = getParameter(id)) parameter->getFloat(value);
    return value;
}

void ADSREnvelope::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Lengths use the sample rate at the moment of the change; at 48000 Hz, for example, a 5 ms
    // attack gives 240 samples.
    const double rate = StaticDSP::sampleRate;
    if (id == -1 || id == AttackParameter) {
        attackSamples_.store(AdsrKernel::lengthSamples(readParameter(AttackParameter), rate),
                             std::memory_order_relaxed);
    }
    // The values are separate relaxed atomics, so a block that runs during a change may see some
    // new values and some old ones.
    if (id == -1 || id == DecayParameter || id == SustainParameter || id == ReleaseParameter) {
        decaySamples_.store(AdsrKernel::lengthSamples(readParameter(DecayParameter), rate), std::memory_order_relaxed);
        sustain_.store(AdsrKernel::sustainLevel(readParameter(SustainParameter)), std::memory_order_relaxed);
        releaseSamples_.store(AdsrKernel::lengthSamples(readParameter(ReleaseParameter), rate),
                              std::memory_order_relaxed);
    }
}

void ADSREnvelope::processSamples(float** inputs, float** outputs, int frames) {
    // The increments are rebuilt each block from the stored values, so a change takes effect at
    // the next block boundary.
    const AdsrKernel::Rates rates = AdsrKernel::Rates::fromLengths(
        attackSamples_.load(std::memory_order_relaxed), decaySamples_.load(std::memory_order_relaxed),
        releaseSamples_.load(std::memory_order_relaxed), sustain_.load(std::memory_order_relaxed));
    // An unlinked retrigger is passed as null so its buffer is never read as retriggers; output 1
    // receives the activity gate.
    kernel_.process(inputs[0], linked_.has(1) ? inputs[1] : nullptr, outputs[0], outputs[1], frames, rates);
}

}  // namespace sarnox
