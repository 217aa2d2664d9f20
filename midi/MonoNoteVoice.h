// The monophonic voice of the note extractor: held notes, note stealing, linear glide, pitch wheel.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/DspTables.h"
#include "engine/MidiEvent.h"
#include "midi/MidiNoteMessage.h"

namespace sarnox {

/// Which held note sounds.
enum class NoteStealing : std::int32_t {
    AlwaysSteal = 0,  ///< every note-on takes the voice; any note-off closes the gate
    UseLowest = 1,    ///< the lowest held note sounds; releasing it falls back to the next held note
};

/// The settings a voice reads, taken from the module's parameters once per block.
struct MonoNoteSettings {
    NoteStealing stealing = NoteStealing::AlwaysSteal;
    std::int32_t glideSamples = 0;    ///< glide length; 0 jumps
    float wheelRangeCents = 1200.0f;  ///< pitch-wheel span each way
    bool alwaysRetrigger = false;     ///< "Use Lowest": a lower note taking over an open gate triggers
};

/// The voice state of a monophonic note extractor and its two operations:
/// apply one MIDI event, and render a run of samples to the four outputs
/// (frequency, amplitude, gate, trigger). Every channel counts alike.
struct MonoNoteVoice {
    static constexpr std::int32_t kNoNote = 129;

    float currentHz = 0.0f;
    float targetHz = 0.0f;
    float glideStepHz = 0.0f;  ///< per sample; 0 when not gliding
    float bendFactor = 1.0f;
    bool glidingUp = false;
    std::int32_t currentNote = kNoNote;
    bool held[128] = {};
    float amplitude = 0.0f;
    float gate = 0.0f;
    float trigger = 0.0f;  ///< 1 until the next rendered sample

    /// Back to silence: no note, 0 Hz, no bend, nothing held. Processing thread only; does not allocate.
    void reset() { *this = MonoNoteVoice{}; }

    /// Aims the glide at note n detuned by cents. Processing thread only; does not allocate.
    void retarget(std::int32_t note, float detuneCents, const MonoNoteSettings& settings) {
        targetHz = midiNoteFrequencies[note] * std::exp2(detuneCents / 1200.0f);
        glidingUp = targetHz > currentHz;
        if (settings.glideSamples > 0) {
            glideStepHz = (targetHz - currentHz) / static_cast<float>(settings.glideSamples);
        } else {
            currentHz = targetHz;
            glideStepHz = 0.0f;
        }
    }

    /// Applies one event. A trigger set earlier and not yet rendered stays set.
    /// Processing thread only; does not allocate.
    void apply(const MidiEvent& event, const MonoNoteSettings& settings) {
        const int kind = event.status & 0xF0;
        const std::int32_t d1 = event.data1 & 0x7F;
        const std::int32_t d2 = event.data2 & 0x7F;
        if (isNoteOn(event)) {
            noteOn(d1, d2, event.detune, settings);
        } else if (isNoteOff(event)) {
            noteOff(d1, event.detune, settings);
        } else if (kind == 0xB0 && (d1 == 120 || d1 == 123)) {
            // All sound off, all notes off: nothing held may come back afterwards.
            gate = 0.0f;
            currentNote = kNoNote;
            for (bool& h : held) h = false;
        } else if (kind == 0xE0) {
            const std::int32_t wheel = d1 | (d2 << 7);
            const float cents = static_cast<float>(wheel - 8192) * (1.0f / 8192.0f) * settings.wheelRangeCents;
            bendFactor = std::exp2(cents / 1200.0f);
        }
    }

    /// Renders `count` samples of the four outputs from `at` on. Processing thread only; does not allocate.
    void render(float* frequency, float* amp, float* gateOut, float* triggerOut, int at, int count) {
        float hz = currentHz;
        float step = glideStepHz;
        float trig = trigger;
        const float target = targetHz;
        const float bend = bendFactor;
        const float a = amplitude;
        const float g = gate;
        for (int i = at; i < at + count; ++i) {
            if (step != 0.0f) {
                hz += step;
                if (glidingUp ? hz >= target : hz <= target) {
                    hz = target;
                    step = 0.0f;
                }
            }
            frequency[i] = bend * hz;
            amp[i] = a;
            gateOut[i] = g;
            triggerOut[i] = trig;
            trig = 0.0f;
        }
        currentHz = hz;
        glideStepHz = step;
        trigger = trig;
    }

private:
    void noteOn(std::int32_t note, std::int32_t velocity, float detune, const MonoNoteSettings& settings) {
        held[note] = true;
        const bool gateWasClosed = gate == 0.0f;
        bool takesVoice = false;
        bool retrigger = gateWasClosed;
        if (settings.stealing == NoteStealing::AlwaysSteal) {
            takesVoice = true;
            retrigger = true;
        } else if (note < currentNote) {
            takesVoice = true;
            retrigger = retrigger || settings.alwaysRetrigger;
        }
        // A note-on on a closed gate always sounds, even when it is not the lowest note
        // (the mode was switched while a higher note was current).
        takesVoice = takesVoice || gateWasClosed;
        if (takesVoice) {
            currentNote = note;
            amplitude = static_cast<float>(velocity) * 0.007874016f;
            gate = 1.0f;
            retarget(note, detune, settings);
        }
        if (retrigger) trigger = 1.0f;
    }

    void noteOff(std::int32_t note, float detune, const MonoNoteSettings& settings) {
        held[note] = false;
        if (settings.stealing == NoteStealing::AlwaysSteal) {
            gate = 0.0f;
            return;
        }
        for (std::int32_t n = 0; n < 128; ++n) {
            if (!held[n]) continue;
            // Falling back to a held note neither reopens nor retriggers.
            currentNote = n;
            retarget(n, detune, settings);
            return;
        }
        gate = 0.0f;
        currentNote = kNoNote;
    }
};

}  // namespace sarnox
