// The iFFT module's synthesiser: per-bin phases accumulated from the frequencies, then the inverse FFT of one frame.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ComplexFft.h"
#include "engine/StaticDSP.h"
#include "modules/fft/FftFrame.h"

namespace sarnox {

/// A phase-vocoder synthesiser. For each frame, bin k with magnitude m and
/// frequency f (Hz) advances its phase by
///   ((f - k B) / B) * (2 pi / V) + k * 2 pi H / F     (B = sampleRate / F)
/// and becomes the complex value F m e^(i phase); bins above F / 2 (the
/// negative frequencies) are 0. The inverse transform (unscaled) leaves the
/// frame's samples in the real parts, work[2 j].
///
/// A frequency of exactly 0 empties its bin (magnitude 0 as well), except bin 0.
/// The summed phases are wrapped into [-pi, pi] after each step and a phase that
/// is no longer finite restarts at 0, so that a long run keeps full phase
/// precision and a NaN or infinite frequency does not silence a bin for good.
struct PhaseVocoderSynthesisKernel {
    int fftSize = 0;
    int overlap = 1;
    std::vector<float> work;          ///< F complex values (2 F + 2 floats)
    std::vector<float> summedPhases;  ///< F / 2 + 2 phases
    std::vector<float> magnitudes;    ///< F + 2: the frame's magnitudes, empty bins cleared
    std::vector<float> frequencies;   ///< F + 2: the frame's frequencies

    /// Allocates and zeroes the buffers. GUI thread; takes no lock.
    void prepare(int fftSizeBins, int overlapFactor) {
        fftSize = fftSizeBins;
        overlap = overlapFactor;
        work.assign(2 * static_cast<std::size_t>(fftSize) + 2, 0.0f);
        summedPhases.assign(static_cast<std::size_t>(fftSize) / 2 + 2, 0.0f);
        magnitudes.assign(static_cast<std::size_t>(fftSize) + 2, 0.0f);
        frequencies.assign(static_cast<std::size_t>(fftSize) + 2, 0.0f);
    }

    /// Takes bins 0 .. F / 2 of one magnitude and one frequency frame, clearing
    /// every bin above 0 whose frequency is exactly 0. Processing thread only; does not allocate.
    void copyFrame(const float* magnitudeFrame, const float* frequencyFrame) {
        const int bins = SpectralFrame::binCount(fftSize);
        std::memset(magnitudes.data(), 0, sizeof(float) * static_cast<std::size_t>(fftSize));
        std::memset(frequencies.data(), 0, sizeof(float) * static_cast<std::size_t>(fftSize));
        std::memcpy(magnitudes.data(), magnitudeFrame, sizeof(float) * static_cast<std::size_t>(bins));
        std::memcpy(frequencies.data(), frequencyFrame, sizeof(float) * static_cast<std::size_t>(bins));
        for (int k = 1; k < bins; ++k)
            if (frequencies[static_cast<std::size_t>(k)] == SpectralFrame::emptyBinFrequency)
                magnitudes[static_cast<std::size_t>(k)] = 0.0f;
    }

    /// Advances the phases by the copied frame, builds the spectrum and runs the
    /// inverse transform: the frame's samples are work[2 j], j = 0 .. F - 1.
    /// Processing thread only; does not allocate.
    void synthesise(double sampleRateHz) {
        const int n = fftSize;
        const double pi = StaticDSP::pi;
        const double twoPi = 2.0 * pi;
        const double hop = static_cast<double>(n / overlap);
        const double expectedAdvance = twoPi * hop / n;
        const double binWidthHz = sampleRateHz / n;
        const double radiansPerBin = twoPi / overlap;
        float* x = work.data();
        float* phases = summedPhases.data();
        for (int k = 0; k <= n / 2; ++k) {
            const double a = static_cast<double>(n) * magnitudes[static_cast<std::size_t>(k)];
            const double f = frequencies[static_cast<std::size_t>(k)];
            const double step = ((f - k * binWidthHz) / binWidthHz) * radiansPerBin + k * expectedAdvance;
            double phase = std::remainder(static_cast<double>(phases[k]) + step, twoPi);
            if (!std::isfinite(phase)) phase = 0.0;
            phases[k] = static_cast<float>(phase);
            x[2 * k] = static_cast<float>(a * std::cos(phases[k]));
            x[2 * k + 1] = static_cast<float>(a * std::sin(phases[k]));
        }
        std::memset(x + n + 2, 0, sizeof(float) * static_cast<std::size_t>(n - 2));
        complexFft(x, n, FftSign::Inverse);
    }
};

}  // namespace sarnox
