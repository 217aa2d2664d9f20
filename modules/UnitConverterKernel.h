// The ten unit conversions of the unit converter module: time, frequency, decibels, MIDI notes and cents.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/DspConversions.h"
#include "engine/DspTables.h"

namespace sarnox {

/// Converts a block of control values from one unit to another, one loop per
/// conversion, the choice taken once per block.
struct UnitConverterKernel {
    enum Conversion {
        MsToSamples = 0, SamplesToMs, PeriodToMs, MsToPeriod, DbToLinear, LinearToDb,
        MidiNoteToFrequency, FrequencyToMidiNote, CentsToRatio, RatioToCents
    };
    static constexpr int conversionCount = 10;

    /// The choice label of a conversion ("ms to Samples"); null outside the table.
    static const char* label(int conversion) {
        static const char* const labels[conversionCount] = {
            "ms to Samples",     "Samples to ms",     "period of Freq to ms", "ms to period of Freq",
            "dB to Lin",         "Lin to dB",         "MIDI note to Freq",    "Freq to MIDI note",
            "cent to Freq ratio", "Freq ratio to cent"};
        return conversion >= 0 && conversion < conversionCount ? labels[conversion] : nullptr;
    }

    /// The name a module takes for a conversion ("ms to samples"); null outside the table.
    static const char* renameText(int conversion) {
        static const char* const names[conversionCount] = {
            "ms to samples",      "samples to ms",      "period of freq to ms", "ms to period of freq",
            "dB to linear",       "linear to dB",       "MIDI note to freq",    "freq to MIDI note",
            "cent to freq ratio", "freq ratio to cent"};
        return conversion >= 0 && conversion < conversionCount ? names[conversion] : nullptr;
    }

    /// Cents in a frequency ratio of 10: 1200 / log10(2).
    static constexpr float centsPerDecade = static_cast<float>(1200.0 / 0.30102999566398120);

    /// Holds a conversion index to the table.
    static int clampConversion(int conversion) { return std::clamp(conversion, 0, conversionCount - 1); }

    /// The nearest MIDI note of a frequency, halves upward, within 0 .. 127
    /// (0 for 0 Hz, negative frequencies and NaN).
    static float nearestMidiNote(float hz) {
        const float note = std::floor(12.0f * std::log2(hz * (1.0f / 440.0f)) + 69.5f);
        return note >= 127.0f ? 127.0f : (note >= 0.0f ? note : 0.0f);
    }

    /// The frequency of a MIDI note: the value rounded to the nearest note (ties
    /// to even) and looked up in the note table; 0 outside 0 .. 127.
    static float midiNoteFrequency(float note) {
        const int n = roundToEvenInt(note);
        return n >= 0 && n <= 127 ? midiNoteFrequencies[n] : 0.0f;
    }

    /// One block. samplesPerMs is sr * 0.001, msPerSample 1000 / sr. out may be
    /// in. Any thread; lock-free.
    static void process(int conversion, const float* in, float* out, int n, float samplesPerMs, float msPerSample) {
        switch (clampConversion(conversion)) {
            case MsToSamples: loop(in, out, n, [=](float x) { return x * samplesPerMs; }); break;
            case SamplesToMs: loop(in, out, n, [=](float x) { return x * msPerSample; }); break;
            case PeriodToMs:
            case MsToPeriod:
                // 1000 / |x| turns hertz into milliseconds and milliseconds into hertz alike.
                loop(in, out, n, [](float x) { return x == 0.0f ? FLT_MAX : 1000.0f / std::fabs(x); });
                break;
            case DbToLinear: loop(in, out, n, [](float x) { return std::pow(10.0f, x * 0.05f); }); break;
            case LinearToDb:
                loop(in, out, n, [](float x) { return x > 0.0f ? 20.0f * std::log10(x) : -FLT_MAX; });
                break;
            case MidiNoteToFrequency: loop(in, out, n, [](float x) { return midiNoteFrequency(x); }); break;
            case FrequencyToMidiNote: loop(in, out, n, [](float x) { return nearestMidiNote(x); }); break;
            case CentsToRatio: loop(in, out, n, [](float x) { return std::exp2(x * (1.0f / 1200.0f)); }); break;
            case RatioToCents:
                loop(in, out, n, [](float x) { return std::log10(x) * centsPerDecade; });
                break;
        }
    }

private:
    template <typename F>
    static void loop(const float* in, float* out, int n, F f) {
        for (int i = 0; i < n; ++i) out[i] = f(in[i]);
    }
};

}  // namespace sarnox
