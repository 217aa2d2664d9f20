// The note transposer.
#include "midi/MIDITranspose.h"

#include <algorithm>
#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiNoteMessage.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

MIDITranspose::MIDITranspose() : MidiStreamGizmol("com.sarnox.MIDITranspose", "MIDI Note Transposer") {
    addParameter(std::make_unique<Parameter>(this, TransposeParameter, tr("Note Transpose"), 0.0f,
                                             ParameterWidget::Slider, true, "semitones", 0, -127.0f, 127.0f, 1.0f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, DetuneParameter, tr("Note Detune"), 0.0f, ParameterWidget::Slider,
                                             true, "cents", 3, -50.0f, 50.0f, 0.01f, ParameterCurve::Linear));
}

// Until a note gets a note-on after init, its note-off leaves as note 0 with no detune.
bool MIDITranspose::init() {
    if (!MidiStreamGizmol::init()) return false;
    sentAs_.fill(0);
    sentDetune_.fill(0.0f);
    return true;
}

// Both shifts are kept clamped to the parameter ranges, so filterEvents never sees more than ±127
// semitones or ±50 cents.
void MIDITranspose::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == TransposeParameter)
        semitones_.store(std::clamp(intParameter(TransposeParameter), -127, 127), std::memory_order_relaxed);
    if (id == -1 || id == DetuneParameter)
        cents_.store(std::clamp(intParameter(DetuneParameter), -50, 50), std::memory_order_relaxed);
}

void MIDITranspose::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // The shifts are read once per block, so every event in the block uses the same pair.
    const int semitones = semitones_.load(std::memory_order_relaxed);
    const int cents = cents_.load(std::memory_order_relaxed);
    for (MidiEvent event : in) {
        // The index is taken before data1 is overwritten, because the note-on's mapping is stored
        // under the incoming note.
        const std::size_t incoming = static_cast<std::size_t>(noteNumber(event));
        if (isNoteOn(event)) {
            const TransposedNote shifted = transposeNote(event.data1, event.detune, semitones, cents);
            event.data1 = shifted.note;
            event.detune = shifted.detuneCents;
            // The note-off reuses these stored values, so it matches its note-on even if the
            // transpose changed in between.
            sentAs_[incoming] = shifted.note;
            sentDetune_[incoming] = shifted.detuneCents;
        } else if (isNoteOff(event)) {
            event.data1 = sentAs_[incoming];
            event.detune = sentDetune_[incoming];
        }
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
