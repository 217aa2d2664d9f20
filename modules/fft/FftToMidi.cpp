// The spectral-to-MIDI module: parameters, note mapping and the per-block note changes.
#include "modules/fft/FftToMidi.h"

#include <cmath>

#include "engine/DspConversions.h"
#include "engine/DspTables.h"
#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {
constexpr long double inverseLowestA = 1.0L / 6.875L;          // 6.875 Hz is the A three semitones below note 0
constexpr long double semitonesPerLog = 17.3123404906675608883190961720L;  // 12 / ln 2 = 1 / ln 2^(1/12)
constexpr std::uint8_t noteOnChannel1 = 0x90;
constexpr std::uint8_t playedVelocity = 100;
}  // namespace

// Worked through: 440 Hz gives 440 / 6.875 = 64, whose natural log times 12 / ln 2 is 72
// semitones, and 72 + 0.5 - 3 = 69.5 floors to note 69.
int SpectralToMidi::noteOfFrequency(float hz) {
    // The negated comparison turns NaN away too, because NaN > 0 is false.
    if (!(hz > 0.0f) || !std::isfinite(hz)) return noNote;
    const long double semitones = std::log(static_cast<long double>(hz) * inverseLowestA) * semitonesPerLog;
    // Adding 0.5 before the floor rounds to the nearest note, and a value exactly halfway goes up.
    const float value = static_cast<float>(semitones + 0.5L - 3.0L);
    const int note = fastFloor(value);
    // A frequency whose note falls outside 0 .. 127, such as 4 Hz, gives noNote rather than a
    // clamped note.
    return note >= 0 && note < 128 ? note : noNote;
}

SpectralToMidi::SpectralToMidi() {
    setType("com.sarnox.SpectralToMidi");
    namePrefix_ = "Spectral To MIDI";
    channelCounts_.magnitudeIn = 1;
    channelCounts_.frequencyIn = 1;
    channelCounts_.midiOut = 1;
    guiKind_ = GuiKind::Generic;
    // "Detection Threshold" starts at 0.5, and the microtonal checkbox below starts off.
    addParameter(std::make_unique<Parameter>(this, DetectionThresholdParameter, tr("Detection Threshold"), 0.5f,
                                             ParameterWidget::Slider, true, "", 3, 0.0f, 1.0f, 0.1f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, MicrotonalParameter, tr("Add Microtonal info to notes"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

// A failed channel allocation returns false before any state is reset.
bool SpectralToMidi::init() {
    if (!allocateChannels()) return false;
    // The threshold is cleared here and then stored again by parameterChanged(-1), which refreshes
    // both cached values.
    threshold_.store(0.0f, std::memory_order_relaxed);
    currentNote_ = noNote;
    currentDetune_ = 0.0f;
    parameterChanged(-1);
    return true;
}

// The base class sees every change first; id -1 refreshes both cached values, and any other id
// refreshes only the matching one.
void SpectralToMidi::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == DetectionThresholdParameter) {
        float value = 0.0f;
        // If the parameter cannot be found, 0 is stored.
        if (Parameter* parameter = getParameter(DetectionThresholdParameter)) parameter->getFloat(value);
        threshold_.store(value, std::memory_order_relaxed);
    }
    if (id == -1 || id == MicrotonalParameter) {
        bool on = false;
        // Likewise, a checkbox that cannot be found stores off.
        if (Parameter* parameter = getParameter(MicrotonalParameter)) parameter->getBool(on);
        microtonal_.store(on, std::memory_order_relaxed);
    }
}

// Every event is a note-on on channel 1, and a velocity of 0 serves as the note-off; offset is the
// event's sample position within the block.
void SpectralToMidi::appendNote(int note, int velocity, int offset, float detuneCents) {
    MidiEvent event;
    event.status = noteOnChannel1;
    event.data1 = static_cast<std::uint8_t>(note);
    event.data2 = static_cast<std::uint8_t>(velocity);
    event.sampleOffset = static_cast<std::uint32_t>(offset);
    event.position = 0;
    event.detune = detuneCents;
    pushMidiEvent(getMidiOutputs()[0], event);
}

void SpectralToMidi::processFrequencies(float*** inputs, float***, int frameLength) {
    const bool microtonal = microtonal_.load(std::memory_order_relaxed);
    float** frequencyFrames = inputs[0];
    // The magnitudes of the same bins come from the first magnitude input and are indexed by the
    // same frame and bin as the frequencies.
    float** magnitudeFrames = getMagnitudeInputs()[0];

    // Find the loudest bin that gives a note.
    int bestNote = noNote;
    // Because this starts at 0, only magnitudes strictly above 0 can win, and the strict
    // comparison keeps the earliest bin on a tie across all frames of the block.
    float bestMagnitude = 0.0f;
    float bestFrequency = 0.0f;
    for (int f = 0; f < getFramesPerBlock(); ++f) {
        const float* frequencies = frequencyFrames[f];
        const float* magnitudes = magnitudeFrames[f];
        for (int k = 0; k < frameLength; ++k) {
            const float magnitude = magnitudes[k];
            if (!(magnitude > bestMagnitude)) continue;
            const int note = noteOfFrequency(frequencies[k]);
            // A louder bin that gives no note is skipped without raising bestMagnitude, so a
            // quieter bin after it can still win.
            if (note == noNote) continue;
            bestNote = note;
            bestMagnitude = magnitude;
            bestFrequency = frequencies[k];
        }
    }
    // The partial is compared with its note's table frequency; for example, 452 Hz maps to note 69
    // and lies about 47 cents above 440 Hz. With microtonal off, or with no note, the detune is 0.
    const float detune = bestNote != noNote && microtonal ? ratioToCents(bestFrequency / midiNoteFrequencies[bestNote])
                                                          : 0.0f;

    // Emit the change: a new note replaces the old one, a held note stays, no note releases.
    if (bestNote == currentNote_) return;
    // An unchanged note returns early and sends nothing, so a new detune on the same note is not
    // sent.
    const bool released = currentNote_ != noNote;
    // The note-off carries the detune its note-on had, kept in currentDetune_.
    if (released) appendNote(currentNote_, 0, 0, currentDetune_);
    currentNote_ = bestNote;
    currentDetune_ = bestNote != noNote ? detune : 0.0f;
    // After a release, the new note-on goes at offset 1 so it follows the note-off; 60 to 64 sends
    // off 60 at 0 and on 64 at 1, while 60 to no note sends only off 60.
    if (bestNote != noNote) appendNote(bestNote, playedVelocity, released ? 1 : 0, detune);
}

}  // namespace sarnox
