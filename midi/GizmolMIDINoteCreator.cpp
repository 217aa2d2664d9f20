// The note creator.
#include "midi/GizmolMIDINoteCreator.h"

#include <cmath>
#include <memory>

#include "engine/DspTables.h"
#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

// Four sample inputs feed one MIDI output; the checkbox parameter is read back into microtonal_ by
// parameterChanged.
GizmolMIDINoteCreator::GizmolMIDINoteCreator() {
    setType("com.sarnox.MIDINoteCreator");
    namePrefix_ = "MIDI Note Creator";
    channelCounts_.sampleIn = 4;
    channelCounts_.midiOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, MicrotonalParameter, tr("Add Microtonal info to notes"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    trackOutputChanges();
}

bool GizmolMIDINoteCreator::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, FrequencyInput, tr("Frequency Input (Hz) [7.943, 12911.417]"));
    setChannelLongName(true, AmplitudeInput, tr("Amplitude Input [0, 1]"));
    setChannelLongName(true, GateInput, tr("Gate"));
    setChannelLongName(true, TriggerInput, tr("Trigger"));
    on_ = false;
    // 255 lies outside the 0 to 127 that noteForFrequency returns, so it marks that no note has
    // started yet.
    note_ = 255;
    detuneCents_ = 0.0f;
    channel_ = 0;
    // Reads the option once here, so microtonal_ is set before the first block.
    parameterChanged(-1);
    return true;
}

void GizmolMIDINoteCreator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    bool on = false;
    // The id is ignored: the one option is re-read on every call and stored in an atomic that
    // startNote loads on the processing thread.
    if (Parameter* microtonal = getParameter(MicrotonalParameter)) microtonal->getBool(on);
    microtonal_.store(on, std::memory_order_relaxed);
}

int GizmolMIDINoteCreator::noteForFrequency(float frequencyHz) {
    // The negated test also rejects NaN, which fails every comparison.
    if (!(frequencyHz > 0.0f)) return -1;
    const float x = static_cast<float>(12.0 * std::log2(frequencyHz / 6.875) + 0.5 - 3.0);
    // Subtracting just under 0.5 after adding 0.5 rounds with halves going up; 440 Hz gives 12 *
    // log2(64) + 0.5 - 3 = 69.5, then 69.0000001, so note 69.
    const float rounded = std::nearbyint(x - 0.4999999f);
    // Written negated so that a NaN or infinite result also gives -1.
    if (!(rounded >= 0.0f && rounded <= 127.0f)) return -1;
    return static_cast<int>(rounded);
}

int GizmolMIDINoteCreator::velocityForAmplitude(float amplitude) {
    if (amplitude >= 1.0f) return 127;
    // Catches zero, negatives and NaN; an amplitude of 0.5 gives 63.5, truncated to 63.
    if (!(amplitude > 0.0f)) return 0;
    return static_cast<int>(amplitude * 127.0f);
}

bool GizmolMIDINoteCreator::startNote(MidiEventList& out, float frequencyHz, float amplitude, std::uint32_t offset) {
    // A zero or NaN amplitude starts nothing, and the false return leaves the caller's note off.
    if (!(amplitude > 0.0f)) return false;
    const int note = noteForFrequency(frequencyHz);
    if (note < 0) return false;
    float detune = 0.0f;
    if (microtonal_.load(std::memory_order_relaxed))
        detune = static_cast<float>(1200.0 * std::log2(frequencyHz / midiNoteFrequencies[note]));
    // note_ and detuneCents_ are kept so that endNote ends the same note with the same detune.
    note_ = static_cast<std::uint8_t>(note);
    detuneCents_ = detune;
    MidiEvent event;
    event.status = static_cast<std::uint8_t>(0x90 | channel_);
    event.data1 = note_;
    event.data2 = static_cast<std::uint8_t>(velocityForAmplitude(amplitude));
    event.sampleOffset = offset;
    event.detune = detune;
    pushMidiEvent(out, event);
    return true;
}

void GizmolMIDINoteCreator::endNote(MidiEventList& out, std::uint32_t offset) {
    MidiEvent event;
    event.status = static_cast<std::uint8_t>(0x90 | channel_);
    event.data1 = note_;
    // A note-on of velocity 0 serves as the note-off; it relies on note_ from the last startNote.
    event.data2 = 0;
    event.sampleOffset = offset;
    event.detune = detuneCents_;
    pushMidiEvent(out, event);
}

void GizmolMIDINoteCreator::processSamples(float** inputs, float**, int frames) {
    std::vector<MidiEventList>& outputs = getMidiOutputs();
    if (outputs.empty()) return;
    MidiEventList& out = outputs[0];
    const float* frequency = inputs[FrequencyInput];
    const float* amplitude = inputs[AmplitudeInput];
    const float* gate = inputs[GateInput];
    const float* trigger = inputs[TriggerInput];
    // Works on a copy so that on_ is written once, after the loop.
    bool on = on_;
    // Gate and trigger holding one value for the block (and no trigger to
    // restart on): at most the first sample acts, since every later one sees
    // what it saw. A note to start needs its pitch and velocity steady too.
    const bool levelsHold = isSampleInputConstant(GateInput) && isSampleInputConstant(TriggerInput) &&
                            trigger[0] != 1.0f && frames > 0;
    // The fast path is taken when no note can start (note already on, or gate not 1) or when a
    // note that would start has steady pitch and velocity; otherwise per-sample inputs could give
    // the start other values.
    if (levelsHold && (on || gate[0] != 1.0f ||
                       (isSampleInputConstant(FrequencyInput) && isSampleInputConstant(AmplitudeInput)))) {
        if (!on) {
            // Only sample 0 acts, at offset 0, since later samples of the block would see the same
            // levels.
            if (gate[0] == 1.0f && startNote(out, frequency[0], amplitude[0], 0)) on_ = true;
        } else if (gate[0] == 0.0f) {
            endNote(out, 0);
            on_ = false;
        }
        // Nothing made of levels that hold: the same levels next block make nothing again.
        if (out.empty()) {
            // With no message this block, the outputs are kept and the module asks to hold still,
            // since the same levels next block yield nothing either.
            keepOutputs();
            holdStill();
        }
        return;
    }
    // Only the gate (and, while a note sounds, the trigger) is looked at per
    // sample; the pitch and velocity are worked out when a note starts.
    for (int i = 0; i < frames; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>(i);
        if (!on) {
            if (gate[i] == 1.0f && startNote(out, frequency[i], amplitude[i], at)) on = true;
        } else if (gate[i] == 0.0f) {
            endNote(out, at);
            on = false;
        } else if (trigger[i] == 1.0f) {
            // A restart at sample 0 puts the note-off at 0 and the note-on at 1, so the off still
            // comes first; at i = 10 they go at 9 and 10.
            endNote(out, i == 0 ? 0 : at - 1);
            startNote(out, frequency[i], amplitude[i], i == 0 ? 1 : at);
        }
    }
    on_ = on;
    // An empty output list lets the previous outputs stand.
    if (out.empty()) keepOutputs();
}

}  // namespace sarnox
