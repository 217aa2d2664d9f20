// MIDI to value: parameters, learning, target collection and the smoothing loop.
#include "midi/MIDIToValue.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "midi/MidiNoteMessage.h"
#include "platform/Translation.h"

namespace sarnox {

// Controller choices are labelled "0" to "127" and channel choices "1" to "16", so a channel
// choice's value 0 to 15 equals the low nibble of a status byte. The reserve gives pending_ room
// for a full MIDI list, so addPendingTarget can stay within capacity and never reallocate on the
// processing thread.
MIDIToValue::MIDIToValue() {
    setType("com.sarnox.MIDIToValue");
    namePrefix_ = "MIDI To Value";
    channelCounts_.midiIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    Parameter* controller = addParameter(std::make_unique<Parameter>(this, ControllerParameter, tr("CC #"), 0.0f,
                                                                     ParameterWidget::Choice, true, "", 0, 0.0f,
                                                                     127.0f, 1.0f, ParameterCurve::Linear));
    std::vector<std::string> numbers;
    for (int n = 0; n < 128; ++n) numbers.push_back(std::to_string(n));
    controller->setChoices(numbers);
    addParameter(std::make_unique<Parameter>(this, UseNotesParameter, tr("Use Notes"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    Parameter* channel = addParameter(std::make_unique<Parameter>(this, ChannelParameter, tr("Channel #"), 0.0f,
                                                                  ParameterWidget::Choice, true, "", 0, 0.0f, 15.0f,
                                                                  1.0f, ParameterCurve::Linear));
    std::vector<std::string> channels;
    for (int c = 1; c <= 16; ++c) channels.push_back(std::to_string(c));
    channel->setChoices(channels);
    addParameter(std::make_unique<Parameter>(this, SmoothingParameter, tr("Smoothing"), 500.0f,
                                             ParameterWidget::Slider, true, "ms", 3, 1.0f, 1000.0f, 0.1f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, LearnParameter, tr("Learn"), false, ParameterWidget::Checkbox,
                                             true, ParameterCurve::Linear));
    pending_.reserve(kMidiListCapacity);
}

bool MIDIToValue::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(false, 0, tr("Value Output [0, 1]"));
    // Reading every parameter also computes the coefficient. With notes mode off it raises
    // targetReset_, which is why the flag is cleared again below.
    parameterChanged(-1);
    target_ = 0.0f;
    current_ = 0.0f;
    targetReset_.store(false, std::memory_order_relaxed);
    return true;
}

// Worked example: 500 ms at 48000 Hz gives 24000 samples and c = 0.01^(1/24000) ≈ 0.999808. After
// 24000 samples, c^24000 = 0.01 of the starting distance remains. At 1 ms and 44100 Hz, c ≈
// 0.9008.
float MIDIToValue::coefficientFor(float smoothingMs, float sampleRateHz) {
    // Shorter times (or a value that is no number) would let the smoother overshoot and diverge.
    if (!(smoothingMs >= kMinSmoothingMs)) smoothingMs = kMinSmoothingMs;
    // A sample rate of 0 gives 0 samples. The coefficient 0 then makes processSamples write the
    // target itself on every sample.
    const float samples = smoothingMs * sampleRateHz * 0.001f;
    if (!(samples > 0.0f)) return 0.0f;  // no sample rate yet: follow the target at once
    return static_cast<float>(std::pow(0.01L, 1.0L / static_cast<long double>(samples)));
}

// An id of -1 refreshes all five mirrors. A missing parameter leaves the default shown for it. The
// coefficient uses the sample rate as it is at the time of this call.
void MIDIToValue::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    const bool all = id == -1;
    if (all || id == ControllerParameter) {
        int number = 0;
        if (Parameter* p = getParameter(ControllerParameter)) p->getInt(number);
        controller_.store(number, std::memory_order_relaxed);
    }
    if (all || id == UseNotesParameter) {
        bool notes = false;
        if (Parameter* p = getParameter(UseNotesParameter)) p->getBool(notes);
        notesMode_.store(notes, std::memory_order_relaxed);
        // Only the flag is set here. processSamples consumes it at the start of the next block, so
        // target_ is only ever written on the processing side.
        if (!notes) targetReset_.store(true, std::memory_order_relaxed);
    }
    if (all || id == ChannelParameter) {
        int nibble = 0;
        if (Parameter* p = getParameter(ChannelParameter)) p->getInt(nibble);
        channel_.store(nibble, std::memory_order_relaxed);
    }
    if (all || id == SmoothingParameter) {
        float ms = 500.0f;
        if (Parameter* p = getParameter(SmoothingParameter)) p->getFloat(ms);
        coefficient_.store(coefficientFor(ms, StaticDSP::sampleRateF), std::memory_order_relaxed);
    }
    if (all || id == LearnParameter) {
        bool learn = false;
        if (Parameter* p = getParameter(LearnParameter)) p->getBool(learn);
        learning_.store(learn, std::memory_order_relaxed);
    }
}

// processMidi only calls this with kind 0xB0 or 0x90, so the else branch handles control changes.
// The learn flag is cleared at the end, so only the first matching event of a block is learned
// from.
void MIDIToValue::learnFrom(int kind, int channel, int data1) {
    // Each change is set and announced, so the editor and linked parameters follow.
    if (kind == 0x90) {
        notesMode_.store(true, std::memory_order_relaxed);
        setParameterBool(UseNotesParameter, true);
        notifyParameterChanged(UseNotesParameter);
    } else {
        notesMode_.store(false, std::memory_order_relaxed);
        setParameterBool(UseNotesParameter, false);
        notifyParameterChanged(UseNotesParameter);
        controller_.store(data1, std::memory_order_relaxed);
        setParameterInt(ControllerParameter, data1);
        notifyParameterChanged(ControllerParameter);
    }
    channel_.store(channel, std::memory_order_relaxed);
    setParameterInt(ChannelParameter, channel);
    notifyParameterChanged(ChannelParameter);
    learning_.store(false, std::memory_order_relaxed);
    setParameterBool(LearnParameter, false);
    notifyParameterChanged(LearnParameter);
}

// pending_ holds value and offset pairs in event order for processSamples.
void MIDIToValue::addPendingTarget(float value, std::int32_t offset) {
    if (pending_.size() < pending_.capacity()) {
        pending_.push_back({value, offset});
        return;
    }
    // Full: the newest value replaces the last one, so the block still ends on it.
    pending_.back().value = value;
    detail::droppedMidiEventCount.fetch_add(1, std::memory_order_relaxed);
}

// clear() keeps the reserved capacity, so each block starts empty without freeing memory.
void MIDIToValue::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    pending_.clear();
    if (inputs.empty()) return;
    for (const MidiEvent& event : inputs[0]) {
        const int kind = event.status & 0xF0;
        const int channel = event.status & 0x0F;
        const int d1 = event.data1 & 0x7F;
        const int d2 = event.data2 & 0x7F;
        // Only control changes and notes are handled, whatever their status. Every other kind is
        // ignored, including during learning.
        if (kind != 0xB0 && kind != 0x90) continue;
        // Learning happens before the channel test, so the event that is learned from also passes
        // the test just learned and sets a target in the same block.
        if (learning_.load(std::memory_order_relaxed)) learnFrom(kind, channel, d1);
        if (channel != channel_.load(std::memory_order_relaxed)) continue;
        float value = 0.0f;
        if (notesMode_.load(std::memory_order_relaxed)) {
            if (!isNoteOn(event)) continue;
            value = static_cast<float>(noteNumber(event));
        } else {
            // Example: with controller 7 on channel 0, the event 0xB0 07 64 sets the target from
            // value 100. A 0x90 event on that channel is skipped here.
            if (kind != 0xB0 || d1 != controller_.load(std::memory_order_relaxed)) continue;
            value = static_cast<float>(d2);
        }
        addPendingTarget(value * kNoteValueScale, static_cast<std::int32_t>(event.sampleOffset));
    }
}

// One-pole smoothing: current moves (1 - c) of the remaining distance toward the target on each
// sample. With c = 0 it equals the target at once.
void MIDIToValue::processSamples(float**, float** outputs, int frames) {
    if (targetReset_.exchange(false, std::memory_order_relaxed)) target_ = 0.0f;
    const float c = coefficient_.load(std::memory_order_relaxed);
    const float oneMinusC = 1.0f - c;
    float* out = outputs[0];
    float target = target_;
    float current = current_;
    int i = 0;
    // Each pending target governs the samples from the current position up to its own offset.
    // Example with 64 frames and targets a at offset 10 and b at offset 30: samples 0 to 9 move
    // toward a, samples 10 to 63 toward b. An offset at or before the current position writes
    // nothing.
    for (const PendingTarget& pending : pending_) {
        target = pending.value;
        const int until = std::min(pending.offset, frames);
        for (; i < until; ++i) {
            current = oneMinusC * target + c * current;
            out[i] = current;
        }
    }
    // The remaining samples follow the last target, or the previous block's target if no event
    // came.
    for (; i < frames; ++i) {
        current = oneMinusC * target + c * current;
        out[i] = current;
    }
    // Flushes tiny residues near zero so the state does not linger in denormal range after
    // decaying to 0.
    if (std::fabs(current) < 1e-10f) current = 0.0f;
    target_ = target;
    current_ = current;
}

}  // namespace sarnox
