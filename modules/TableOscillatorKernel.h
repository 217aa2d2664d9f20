// The oscillator's table path: a phase in table entries reading a 512-entry table of values and increments.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// A phase accumulator over one of the small wavetables (512 pairs of value and
/// increment, the increment leading to the next entry, wrapping at the end).
///
/// Per sample: a phase-reset sample of exactly 1.0 sets the phase to 0; the
/// phase moves by frequency × 512 / sr (negative frequencies run backwards) and
/// wraps into [0, 512); the phase offset (in cycles) is added and wrapped the
/// same way; the table is read with linear interpolation and scaled by the
/// amplitude. Non-finite phases restart at 0, and wrapping never loops, so
/// no frequency can hang or break the oscillator.
struct TableOscillatorKernel {
    static constexpr int tableLength = 512;

    float phase = 0.0f;  ///< P, in table entries, 0 <= P < 512

    /// One table: 512 pairs (value, increment).
    using Table = const float (*)[2];

    /// Brings a phase into [0, 512): the result of adding or subtracting 512
    /// until it lies there; NaN and infinities give 0.
    static inline float wrap(float p) {
        if (p >= 0.0f && p < 512.0f) return p;
        return wrapSlowly(p);
    }

    /// Runs n samples. stepPerHz is 512 / sr (the small-table scale constant).
    void process(Table table, const float* frequencyHz, const float* amplitude, const float* phaseReset,
                 const float* phaseOffset, float* output, int n, float stepPerHz) {
        float p = phase;
        const double step = stepPerHz;
        for (int i = 0; i < n; ++i) {
            if (phaseReset[i] == 1.0f) p = 0.0f;
            p = wrap(static_cast<float>(p + frequencyHz[i] * step));
            const float d = wrap(static_cast<float>(phaseOffset[i] * 512.0 + p));
            const int whole = SampleMath::fixedPointIntegerPart(d);  // 512 when d rounds up to it
            const float t = d - static_cast<float>(whole);
            const int j = whole & (tableLength - 1);
            output[i] = static_cast<float>(amplitude[i] * (table[j][0] + static_cast<double>(t) * table[j][1]));
        }
        phase = p;
    }

    /// The same wave for a block whose frequency and phase offset hold one value
    /// and that has no phase reset, in float arithmetic with the step computed
    /// once: within float rounding of process() on rows holding those values.
    /// The amplitude is read per sample, or once when amplitudeIsSteady.
    /// False (nothing done) for a step or offset process() has to take through
    /// its slow wrap (not finite, or a step of a whole table or more): the caller
    /// then runs process().
    bool processSteady(Table table, float frequencyHz, const float* amplitude, bool amplitudeIsSteady,
                       float phaseOffsetCycles, float* output, int n, float stepPerHz) {
        const float step = static_cast<float>(frequencyHz * static_cast<double>(stepPerHz));
        const float offset = static_cast<float>(phaseOffsetCycles * 512.0);
        if (!(std::fabs(step) < 512.0f) || !std::isfinite(offset)) return false;
        if (amplitudeIsSteady) run<true>(table, step, wrap(offset), amplitude, output, n);
        else run<false>(table, step, wrap(offset), amplitude, output, n);
        return true;
    }

private:
    template <bool steadyAmplitude>
    void run(Table table, float step, float offset, const float* amplitude, float* output, int n) {
        float p = phase;
        const float steadyGain = amplitude[0];
        for (int i = 0; i < n; ++i) {
            p += step;
            if (p >= 512.0f) p -= 512.0f;
            if (p < 0.0f) p += 512.0f;
            if (p >= 512.0f) p = 0.0f;  // a tiny negative phase rounds onto 512
            float d = p + offset;
            if (d >= 512.0f) d -= 512.0f;
            const int whole = static_cast<int>(d);
            const float t = d - static_cast<float>(whole);
            const int j = whole & (tableLength - 1);
            const float gain = steadyAmplitude ? steadyGain : amplitude[i];
            output[i] = gain * (table[j][0] + t * table[j][1]);
        }
        phase = p;
    }

    static float wrapSlowly(float p) {
        if (p >= 512.0f && p < 1024.0f) return p - 512.0f;  // exact
        if (p < 0.0f && p >= -512.0f) {
            p += 512.0f;
            return p >= 512.0f ? p - 512.0f : p;
        }
        if (!std::isfinite(p)) return 0.0f;
        p = std::fmod(p, 512.0f);  // exact, keeps the sign
        if (p < 0.0f) p += 512.0f;
        if (p >= 512.0f) p -= 512.0f;
        return p;
    }
};

}  // namespace sarnox
