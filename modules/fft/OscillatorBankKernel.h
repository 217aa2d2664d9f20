// The resynthesizer's oscillator bank: one 16-bit table oscillator per FFT bin, summed over one frame.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/DspConversions.h"
#include "modules/fft/FftFrame.h"

namespace sarnox {

/// One table oscillator per bin k = 0 .. F / 2 - 1 (the top bin is not
/// played), reading a 65536-entry wavetable through a 16-bit phase.
///
/// Copying a frame fills empty bins (frequency exactly 0, above bin 0) with
/// the frequency and magnitude of the bin below, so a run of empty bins
/// repeats the last non-empty bin under it. Running the bank adds, for every
/// bin whose magnitude is above the audibility threshold, F samples of
/// magnitude * table[phase] into the bank output, the phase advancing before
/// each read by the bin's increment, the nearest integer of
/// (65536 / sampleRate) * frequency taken modulo 65536 (negative and
/// above-rate frequencies wrap; NaN plays at increment 0). Bins at or below
/// the threshold cost nothing and keep their phase.
struct OscillatorBankKernel {
    /// Magnitudes at or below this are not played.
    static constexpr double audibleMagnitude = 0.00004;

    int fftSize = 0;
    std::vector<std::uint16_t> phases;      ///< F / 2 phases
    std::vector<std::uint16_t> increments;  ///< F / 2 increments, recomputed for each audible bin
    std::vector<float> magnitudes;          ///< F + 2: the frame's magnitudes with empty bins filled
    std::vector<float> frequencies;         ///< F + 2: the frame's frequencies with empty bins filled
    std::vector<float> bank;                ///< F + 2: the summed frame

    /// Allocates and zeroes the buffers. GUI thread; takes no lock.
    void prepare(int fftSizeBins) {
        fftSize = fftSizeBins;
        const auto half = static_cast<std::size_t>(fftSize) / 2;
        phases.assign(half, 0);
        increments.assign(half, 0);
        magnitudes.assign(static_cast<std::size_t>(fftSize) + 2, 0.0f);
        frequencies.assign(static_cast<std::size_t>(fftSize) + 2, 0.0f);
        bank.assign(static_cast<std::size_t>(fftSize) + 2, 0.0f);
    }

    /// The 16-bit increment of a frequency: the nearest integer (ties to even)
    /// of the single-precision product, modulo 65536. Any thread; lock-free.
    static std::uint16_t incrementFor(float frequencyHz, float stepsPerHz) {
        const float steps = stepsPerHz * frequencyHz;
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(roundToEvenInt(steps)));
    }

    /// Takes bins 0 .. F / 2 of a magnitude and a frequency frame, fills empty
    /// bins from below and zeroes the bank output. Processing thread only; does not allocate.
    void copyFrame(const float* magnitudeFrame, const float* frequencyFrame) {
        const int bins = SpectralFrame::binCount(fftSize);
        const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(fftSize);
        std::memset(magnitudes.data(), 0, bytes);
        std::memset(frequencies.data(), 0, bytes);
        std::memset(bank.data(), 0, bytes);
        float* m = magnitudes.data();
        float* f = frequencies.data();
        std::memcpy(m, magnitudeFrame, sizeof(float) * static_cast<std::size_t>(bins));
        std::memcpy(f, frequencyFrame, sizeof(float) * static_cast<std::size_t>(bins));
        for (int k = 1; k < bins; ++k) {
            if (f[k] == SpectralFrame::emptyBinFrequency) {
                f[k] = f[k - 1];
                m[k] = m[k - 1];
            }
        }
    }

    /// Adds every audible oscillator's F samples into the bank output.
    /// table is one 65536-entry row. Processing thread only; does not allocate.
    void run(const float* table, float stepsPerHz) {
        const int n = fftSize;
        const int oscillators = n / 2;
        const float* m = magnitudes.data();
        const float* f = frequencies.data();
        float* out = bank.data();
        for (int k = 0; k < oscillators; ++k) {
            const float a = m[k];
            if (!(static_cast<double>(a) > audibleMagnitude)) continue;
            const std::uint16_t increment = incrementFor(f[k], stepsPerHz);
            increments[static_cast<std::size_t>(k)] = increment;
            phases[static_cast<std::size_t>(k)] = playOscillator(table, a, phases[static_cast<std::size_t>(k)],
                                                                 increment, out, n);
        }
    }

    /// Adds n samples (a multiple of 4) of a * table[phase] into out, the phase
    /// moving by increment before each read; answers the phase after the last.
    /// Processing thread only; does not allocate.
    static std::uint16_t playOscillator(const float* table, float a, std::uint16_t phase, std::uint16_t increment,
                                        float* out, int n) {
        std::uint32_t p = phase;
        const std::uint32_t step = increment;
        for (int j = 0; j < n; j += 4) {
            const std::uint32_t p0 = p + step;
            const std::uint32_t p1 = p0 + step;
            const std::uint32_t p2 = p1 + step;
            const std::uint32_t p3 = p2 + step;
            out[j] += a * table[p0 & 0xFFFFu];
            out[j + 1] += a * table[p1 & 0xFFFFu];
            out[j + 2] += a * table[p2 & 0xFFFFu];
            out[j + 3] += a * table[p3 & 0xFFFFu];
            p = p3 & 0xFFFFu;
        }
        return static_cast<std::uint16_t>(p);
    }
};

}  // namespace sarnox
