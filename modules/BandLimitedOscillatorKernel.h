// The oscillator's band-limited path: reading a set of additive wavetables by the number of harmonics below Nyquist.
#pragma once

#include <cmath>

#include "modules/DspConstants.h"
#include "modules/SampleMath.h"

namespace sarnox {

/// Reads one band-limited wavetable set: T = 200 tables of L = 4096 doubles,
/// table j holding harmonics 1 to j + 1 of the wave. Per sample the kernel
/// picks the two tables around the number of harmonics that fit below the
/// Nyquist frequency, interpolates each linearly at the phase and cross-fades
/// between them.
///
/// The phase (cycles, 0 <= phase < 1) belongs to the caller's reader. A
/// frequency of 0, above sr/2 or not a number, and an amplitude of 0, output 0
/// without moving the phase; every table index is range-checked, so no input
/// reads outside the set.
struct BandLimitedOscillatorKernel {
    static constexpr int tableCount = 200;
    static constexpr int tableLength = 4096;

    /// Runs n samples over the set; tables[t][j] is entry j of table t (row
    /// pointers, or the set's own list of table blocks).
    template <typename Tables>
    static void process(const Tables& tables, double& phase, const float* frequencyHz,
                        const float* amplitude, const float* phaseReset, const float* phaseOffset, float* output,
                        int n, const DspConstants& constants) {
        double ph = phase;
        const double inverseRate = constants.inverseSampleRate;
        const float nyquist = constants.nyquist;
        for (int i = 0; i < n; ++i) {
            const float f = std::fabs(frequencyHz[i]);
            const float amp = amplitude[i];
            if (!(f <= nyquist) || f == 0.0f || amp == 0.0f) {
                output[i] = 0.0f;
                continue;
            }
            const double increment = f * inverseRate;
            if (phaseReset[i] == 1.0f) ph = 0.0;
            const double position = phaseOffset[i] + ph;
            double h = position - SampleMath::fixedPointIntegerPart(position);
            if (!(h >= 0.0 && h < 1.0)) h = 0.0;
            const double advanced = ph + increment;
            ph = advanced - SampleMath::fixedPointIntegerPart(advanced);
            if (!(ph >= 0.0 && ph < 1.0)) ph = 0.0;
            const double harmonics = 0.5 / increment;
            if (harmonics < 1.0) {
                output[i] = 0.0f;
                continue;
            }
            const double d = harmonics - 1.0;
            // Interpolation point within a table.
            const float x = static_cast<float>(tableLength * h);
            int i0 = SampleMath::fastFloor(x);
            const double fraction = static_cast<double>(x) - i0;
            if (i0 >= tableLength) i0 -= tableLength;  // x rounded up onto L: that is entry 0
            if (i0 < 0) i0 = 0;
            const int i1 = i0 + 1 == tableLength ? 0 : i0 + 1;
            double y;
            if (d < 1.0) {
                y = read(tables[0], i0, i1, fraction);
            } else {
                const int v = d < tableCount - 1 ? SampleMath::fastFloor(d) : tableCount - 1;
                if (v < tableCount - 1) {
                    const double weight = d - v;
                    y = (1.0 - weight) * read(tables[v], i0, i1, fraction) +
                        weight * read(tables[v + 1], i0, i1, fraction);
                } else {
                    y = read(tables[tableCount - 1], i0, i1, fraction);
                }
            }
            output[i] = static_cast<float>(amp * y);
        }
        phase = ph;
    }

private:
    template <typename Table>
    static inline double read(const Table& table, int i0, int i1, double fraction) {
        return table[i0] + fraction * (table[i1] - table[i0]);
    }
};

}  // namespace sarnox
