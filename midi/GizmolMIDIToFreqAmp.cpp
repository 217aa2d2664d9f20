// The MIDI note extractor: parameters, output names, slicing and the span-by-span rendering.
#include "midi/GizmolMIDIToFreqAmp.h"

#include <algorithm>
#include <cmath>

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

GizmolMIDIToFreqAmp::GizmolMIDIToFreqAmp() {
    setType("com.sarnox.MIDINoteExtractor");
    namePrefix_ = "MIDI Note Extractor";
    channelCounts_.midiIn = 1;
    channelCounts_.sampleOut = 4;
    guiKind_ = GuiKind::Generic;
    Parameter* stealing =
        addParameter(std::make_unique<Parameter>(this, StealingModeParameter, tr("Stealing Mode"), 0.0f,
                                                 ParameterWidget::Choice, true, "", 0, 0.0f, 1.0f, 1.0f,
                                                 ParameterCurve::Linear));
    stealing->setChoices({tr("Always Steal"), tr("Use Lowest")});
    addParameter(std::make_unique<Parameter>(this, GlideTimeParameter, tr("Glide Time"), 1.0f,
                                             ParameterWidget::Slider, true, "ms", 3, 0.0f, 1000.0f, 0.1f,
                                             ParameterCurve::Linear));
    Parameter* wheel = addParameter(std::make_unique<Parameter>(this, WheelRangeParameter, tr("Wheel Range"),
                                                                1200.0f, ParameterWidget::TextBox, false, "cents", 5,
                                                                0.0f, 14400.0f, 0.1f, ParameterCurve::Linear));
    wheel->setExportable(true);
    addParameter(std::make_unique<Parameter>(this, AlwaysRetrigParameter, tr("Always Retrig"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    reserveBlockSlices(slices_);
}

bool GizmolMIDIToFreqAmp::init() {
    voice_.reset();
    if (!allocateChannels()) return false;
    setChannelLongName(false, 0, "Frequency Output (Hz) [7.943, 12911.417]");
    setChannelLongName(false, 1, "Amplitude Output [0, 1]");
    setChannelLongName(false, 2, "Gate");
    setChannelLongName(false, 3, "Trigger");
    parameterChanged(-1);
    return true;
}

void GizmolMIDIToFreqAmp::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    const bool all = id == -1;
    if (all || id == StealingModeParameter) {
        int mode = 0;
        if (Parameter* p = getParameter(StealingModeParameter)) p->getInt(mode);
        stealingMode_.store(mode, std::memory_order_relaxed);
        setParameterEnabled(AlwaysRetrigParameter, mode != 0);
    }
    if (all || id == GlideTimeParameter) {
        float glideMs = 0.0f;
        if (Parameter* p = getParameter(GlideTimeParameter)) p->getFloat(glideMs);
        const float samples = StaticDSP::sampleRateF * glideMs * 0.001f;
        // A linked value below the range (or not a number) must not glide away from the target.
        const long rounded = std::isfinite(samples) ? std::lround(std::clamp(samples, 0.0f, 1e9f)) : 0L;
        glideSamples_.store(static_cast<std::int32_t>(rounded), std::memory_order_relaxed);
    }
    if (all || id == WheelRangeParameter) {
        float cents = 1200.0f;
        if (Parameter* p = getParameter(WheelRangeParameter)) p->getFloat(cents);
        wheelRangeCents_.store(cents, std::memory_order_relaxed);
    }
    if (all || id == AlwaysRetrigParameter) {
        bool retrigger = false;
        if (Parameter* p = getParameter(AlwaysRetrigParameter)) p->getBool(retrigger);
        alwaysRetrigger_.store(retrigger, std::memory_order_relaxed);
    }
}

void GizmolMIDIToFreqAmp::resetState() {
    Gizmol::resetState();
    voice_.reset();
    steadyTime_ = -1;
}

void GizmolMIDIToFreqAmp::clearOutputs() {
    Gizmol::clearOutputs();
    voice_.reset();
    steadyTime_ = -1;
}

bool GizmolMIDIToFreqAmp::isSampleOutputConstant(std::uint16_t channelId) const {
    // Only for the block whose rows a listener reads: not for one muted, passed through or not yet done.
    // Blocks skipped since the last one processed left the rows as that one did.
    return channelId < 4 && steadyTime_ >= 0 && steadyTime_ == getLastProcessedTime() && steadyOutputs_[channelId];
}

void GizmolMIDIToFreqAmp::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    static const MidiEventList none;
    splitBlockAtMidiEvents(inputs.empty() ? none : inputs[0], slices_, getBlockSize());
}

void GizmolMIDIToFreqAmp::processSamples(float**, float** outputs, int frames) {
    MonoNoteSettings settings;
    settings.stealing = stealingMode_.load(std::memory_order_relaxed) == 0 ? NoteStealing::AlwaysSteal
                                                                           : NoteStealing::UseLowest;
    settings.glideSamples = glideSamples_.load(std::memory_order_relaxed);
    settings.wheelRangeCents = wheelRangeCents_.load(std::memory_order_relaxed);
    settings.alwaysRetrigger = alwaysRetrigger_.load(std::memory_order_relaxed);

    // Nothing happens to a held voice whose last block was processed just before this one
    // and held every output: its rows (its own, which listeners never write) already hold this block.
    bool events = false;
    for (const BlockSlice& slice : slices_) events = events || slice.kind == BlockSliceKind::Event;
    const bool rowsHold = !events && frames == getBlockSize() && steadyTime_ >= 0 &&
                          steadyTime_ == getLastProcessedTime() &&
                          steadyOutputs_[0] && steadyOutputs_[1] && steadyOutputs_[2] && steadyOutputs_[3] &&
                          voice_.glideStepHz == 0.0f && voice_.trigger == 0.0f &&
                          outputs[0][0] == voice_.bendFactor * voice_.currentHz &&
                          outputs[1][0] == voice_.amplitude && outputs[2][0] == voice_.gate && outputs[3][0] == 0.0f;
    if (rowsHold) {
        // Without events the next blocks hold them too: they are skipped until an event comes.
        holdStill();
        keepOutputs();
        steadyTime_ = getCurrentTime();
        return;
    }

    // Whether each output holds one value: decided by the voice as it stands at the
    // first rendered sample, unless an event changes it later in the block.
    bool eventInside = false;
    bool gliding = false;
    bool triggerPending = false;
    const auto render = [&](int from, int count) {
        if (from == 0) {
            gliding = voice_.glideStepHz != 0.0f;
            triggerPending = voice_.trigger != 0.0f;
        }
        voice_.render(outputs[0], outputs[1], outputs[2], outputs[3], from, count);
    };
    int at = 0;
    for (const BlockSlice& slice : slices_) {
        if (slice.kind == BlockSliceKind::Event) {
            if (at > 0 && at < frames) eventInside = true;
            voice_.apply(slice.event, settings);
        } else if (slice.kind == BlockSliceKind::Span) {
            const int count = std::min(slice.length, frames - at);
            if (count <= 0) continue;
            render(at, count);
            at += count;
        }
    }
    // A block without a slice list yet (or a shorter one) still renders every sample.
    if (at < frames) render(at, frames - at);

    steadyOutputs_[0] = !eventInside && !gliding;
    steadyOutputs_[1] = !eventInside;
    steadyOutputs_[2] = !eventInside;
    steadyOutputs_[3] = !eventInside && (!triggerPending || frames == 1);
    steadyTime_ = getCurrentTime();
}

}  // namespace sarnox
