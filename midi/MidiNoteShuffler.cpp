// The note shuffler.
#include "midi/MidiNoteShuffler.h"

#include <algorithm>
#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiNoteMessage.h"
#include "midi/MidiStreamRules.h"
#include "platform/Random.h"
#include "platform/Translation.h"

namespace sarnox {

// Both limits are sliders from 0 to 127 in steps of 1; the lowest starts at 0 and the highest at
// 127, so a new shuffler can draw any note.
MidiNoteShuffler::MidiNoteShuffler() : MidiStreamGizmol("com.sarnox.MidiNoteShuffler", "MIDI Note Shuffler") {
    addParameter(std::make_unique<Parameter>(this, LowestParameter, tr("Lowest Note"), 0.0f, ParameterWidget::Slider,
                                             true, "", 0, 0.0f, 127.0f, 1.0f, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, HighestParameter, tr("Highest Note"), 127.0f,
                                             ParameterWidget::Slider, true, "", 0, 0.0f, 127.0f, 1.0f,
                                             ParameterCurve::Linear));
    // 255 lies outside 0 to 127, so it can never be a drawn note; a note-off for a note still
    // holding it is dropped.
    sentAs_.fill(noNote);
}

void MidiNoteShuffler::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // Both limits are held to 0 to 127 each block, whatever value a link or a file stored.
    const int lo = std::clamp(intParameter(LowestParameter), 0, 127);
    const int hi = std::clamp(intParameter(HighestParameter, 127), 0, 127);
    for (MidiEvent event : in) {
        if (isNoteOn(event)) {
            const std::uint8_t note = shuffledNote(Random::next(), lo, hi);
            // A later note-on of the same incoming note replaces this entry; note-offs leave the
            // entry in place.
            sentAs_[static_cast<std::size_t>(noteNumber(event))] = note;
            event.data1 = note;
        } else if (isNoteOff(event)) {
            const std::uint8_t note = sentAs_[static_cast<std::size_t>(noteNumber(event))];
            if (note == noNote) continue;  // never started here: no note of ours to end
            event.data1 = note;
        }
        // Events that are neither note-on nor note-off pass with status and data untouched.
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
