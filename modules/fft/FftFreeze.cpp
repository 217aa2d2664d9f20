// The spectral freeze: gate and trigger rules, capture and repetition of the frames.
#include "modules/fft/FftFreeze.h"

#include <cstring>

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

// Two sample inputs carry the gate and the trigger; one magnitude and one frequency stream go in
// and out.
SpectralFreeze::SpectralFreeze() {
    setType("com.sarnox.SpectralFreeze");
    namePrefix_ = "Spectral Freeze";
    channelCounts_.sampleIn = 2;
    channelCounts_.magnitudeIn = 1;
    channelCounts_.magnitudeOut = 1;
    channelCounts_.frequencyIn = 1;
    channelCounts_.frequencyOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, FreezeFrequenciesParameter, tr("Freeze Frequencies"), true,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, FreezeMagnitudesParameter, tr("Freeze Magnitudes"), true,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    Parameter* force = addParameter(std::make_unique<Parameter>(
        this, ForceGateParameter, tr("Force Gate"), false, ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    if (force) force->setSaveable(false);
}

bool SpectralFreeze::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, GateInput, tr("Gate Input"));
    setChannelLongName(true, TriggerInput, tr("Trigger Input"));
    // Both captures are sized here, one block of frames each, and zeroed, so the processing calls
    // never allocate.
    const std::size_t floats =
        static_cast<std::size_t>(getFramesPerBlock()) * static_cast<std::size_t>(getFrameLength());
    frequencies_.frames.assign(floats, 0.0f);
    magnitudes_.frames.assign(floats, 0.0f);
    // A new init drops any held capture.
    frequencies_.frozen = false;
    magnitudes_.frozen = false;
    parameterChanged(-1);
    return true;
}

void SpectralFreeze::setSwitch(Capture& capture, int parameterId) {
    // A missing parameter reads as on.
    bool on = true;
    if (Parameter* parameter = getParameter(parameterId)) parameter->getBool(on);
    capture.enabled.store(on, std::memory_order_relaxed);
    // Switching off only raises drop; run() clears frozen in the next block, so frozen is cleared
    // on the processing side.
    if (!on) capture.drop.store(true, std::memory_order_relaxed);
}

void SpectralFreeze::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    // Both switches are rewritten on every id, so a switch that is off raises drop again with any
    // parameter change.
    setSwitch(frequencies_, FreezeFrequenciesParameter);
    setSwitch(magnitudes_, FreezeMagnitudesParameter);
    // Force Gate is read only for its own id; id -1 leaves forceGate_ as it was.
    if (id == ForceGateParameter) {
        bool on = false;
        if (Parameter* parameter = getParameter(ForceGateParameter)) parameter->getBool(on);
        forceGate_.store(on, std::memory_order_relaxed);
    }
}

void SpectralFreeze::firstInputLinked(std::uint16_t channelId) {
    if (channelId == GateInput) gateLinked_.store(true, std::memory_order_relaxed);
    if (channelId == TriggerInput) triggerLinked_.store(true, std::memory_order_relaxed);
}

void SpectralFreeze::lastInputUnlinked(std::uint16_t channelId) {
    if (channelId == GateInput) gateLinked_.store(false, std::memory_order_relaxed);
    if (channelId == TriggerInput) triggerLinked_.store(false, std::memory_order_relaxed);
}

void SpectralFreeze::processSamples(float** inputs, float**, int frames) {
    // The previous block's gate, kept to spot a rising edge.
    const bool wasOpen = gate_;
    // A trigger is any sample of exactly 1; the gate is open when every sample is exactly 1.
    bool trigger = false;
    if (triggerLinked_.load(std::memory_order_relaxed)) {
        const float* samples = inputs[TriggerInput];
        // The scan stops at the first sample of exactly 1.
        for (int i = 0; i < frames && !trigger; ++i) trigger = samples[i] == 1.0f;
    }
    // An unlinked gate or an empty block keeps the gate closed unless it is forced.
    bool gate = gateLinked_.load(std::memory_order_relaxed) && frames > 0;
    if (gate) {
        const float* samples = inputs[GateInput];
        // The scan stops at the first sample that is not exactly 1; a value of 0.999 closes the
        // gate.
        for (int i = 0; i < frames && gate; ++i) gate = samples[i] == 1.0f;
    }
    gate = gate || forceGate_.load(std::memory_order_relaxed);

    // A closed gate drops the captures; a rising gate captures.
    if (!gate) {
        // Both captures are dropped at once, whatever their switches.
        frequencies_.frozen = false;
        magnitudes_.frozen = false;
    }
    // Closed in one block and open in the next: the next block captures even without a trigger
    // sample.
    if (!wasOpen && gate) trigger = true;
    // run() uses these values as the latest processSamples call left them.
    trigger_ = trigger;
    gate_ = gate;
}

void SpectralFreeze::run(Capture& capture, float** inputs, float** outputs, int frameLength) {
    // exchange clears the flag as it reads it, so one switch-off drops the capture once.
    if (capture.drop.exchange(false, std::memory_order_relaxed)) capture.frozen = false;
    const int frames = getFramesPerBlock();
    const int length = getFrameLength();
    // Copies stop at the shorter of the given and the init-time frame length.
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frameLength < length ? frameLength : length);
    // A trigger overwrites any capture and outputs it at once, which in this block equals the
    // input.
    if (trigger_ && capture.enabled.load(std::memory_order_relaxed)) {
        for (int f = 0; f < frames; ++f) {
            float* held = capture.frames.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(length);
            std::memcpy(held, inputs[f], bytes);
            std::memcpy(outputs[f], held, bytes);
        }
        capture.frozen = true;
    } else if (capture.frozen && gate_) {
        for (int f = 0; f < frames; ++f)
            std::memcpy(outputs[f], capture.frames.data() + static_cast<std::size_t>(f) * length, bytes);
    } else {
        // Otherwise the input passes unchanged.
        for (int f = 0; f < frames; ++f) std::memcpy(outputs[f], inputs[f], bytes);
    }
}

void SpectralFreeze::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    run(magnitudes_, inputs[0], outputs[0], frameLength);
}

void SpectralFreeze::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    run(frequencies_, inputs[0], outputs[0], frameLength);
}

}  // namespace sarnox
