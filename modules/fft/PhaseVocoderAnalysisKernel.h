// The FFT module's analyser: a sliding input FIFO, a window, the forward FFT and per-bin phase-difference frequencies.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ComplexFft.h"
#include "engine/StaticDSP.h"
#include "modules/fft/FftFrame.h"

namespace sarnox {

/// A phase-vocoder analyser. Samples go into a FIFO of F values; each time H
/// (= F / V) new samples have arrived the FIFO is windowed, transformed, and
/// bins 0 .. F / 2 give a magnitude 2 |X_k| / F and a frequency refined from
/// the phase advance since the previous frame:
///   d = phase_k - lastPhase_k - k * 2 pi H / F, wrapped to within pi,
///   frequency = (k + d * V / (2 pi)) * sampleRate / F.
/// The first frame starts with the FIFO filled up to F - H (zeros before it).
struct PhaseVocoderAnalysisKernel {
    int fftSize = 0;
    int overlap = 1;
    int fifoPosition = 0;           ///< next FIFO slot; 0 until the first analysis
    std::vector<float> fifo;        ///< F + 2 samples
    std::vector<float> work;        ///< F complex values (2 F + 2 floats)
    std::vector<float> lastPhases;  ///< F / 2 + 2 phases of the previous frame

    /// Allocates and zeroes the buffers for an FFT size and overlap.
    /// GUI thread; takes no lock.
    void prepare(int fftSizeBins, int overlapFactor) {
        fftSize = fftSizeBins;
        overlap = overlapFactor;
        fifoPosition = 0;
        fifo.assign(static_cast<std::size_t>(fftSize) + 2, 0.0f);
        work.assign(2 * static_cast<std::size_t>(fftSize) + 2, 0.0f);
        lastPhases.assign(static_cast<std::size_t>(fftSize) / 2 + 2, 0.0f);
    }

    /// Feeds n samples. Frame number i completed in this call goes to
    /// magnitudeFrames[i] and frequencyFrames[i] (bins 0 .. F / 2); frames past
    /// the last slot overwrite the last slot. Answers the number of frames
    /// completed. Processing thread only; does not allocate.
    int process(const float* input, int n, float* const* magnitudeFrames, float* const* frequencyFrames,
                int frameSlots, const float* window, double sampleRateHz) {
        const int hop = SpectralFrame::hopSize(fftSize, overlap);
        if (fifoPosition == 0) fifoPosition = fftSize - hop;
        int completed = 0;
        int i = 0;
        while (i < n) {
            const int take = std::min(n - i, fftSize - fifoPosition);
            std::memcpy(fifo.data() + fifoPosition, input + i, sizeof(float) * static_cast<std::size_t>(take));
            fifoPosition += take;
            i += take;
            if (fifoPosition < fftSize) break;
            fifoPosition = fftSize - hop;
            const int slot = std::min(completed, frameSlots - 1);
            analyseFrame(window, sampleRateHz, magnitudeFrames[slot], frequencyFrames[slot]);
            ++completed;
            std::memmove(fifo.data(), fifo.data() + hop, sizeof(float) * static_cast<std::size_t>(fftSize - hop));
        }
        return completed;
    }

    /// Windows the FIFO, transforms it and writes bins 0 .. F / 2 of one frame.
    /// Processing thread only; does not allocate.
    void analyseFrame(const float* window, double sampleRateHz, float* magnitudes, float* frequencies) {
        const int n = fftSize;
        float* x = work.data();
        for (int j = 0; j < n; ++j) {
            x[2 * j] = window[j] * fifo[static_cast<std::size_t>(j)];
            x[2 * j + 1] = 0.0f;
        }
        complexFft(x, n, FftSign::Forward);

        const double pi = StaticDSP::pi;
        const double hop = static_cast<double>(n / overlap);
        const double expectedAdvance = 2.0 * pi * hop / n;
        const double binWidthHz = sampleRateHz / n;
        const double toBins = overlap / (2.0 * pi);
        const double magnitudeScale = 2.0 / n;
        float* last = lastPhases.data();
        for (int k = 0; k <= n / 2; ++k) {
            const double re = x[2 * k];
            const double im = x[2 * k + 1];
            const double phase = std::atan2(im, re);
            double d = phase - last[k];
            last[k] = static_cast<float>(phase);
            d -= k * expectedAdvance;
            double q = std::nearbyint(d / pi);
            if (std::fmod(q, 2.0) != 0.0) q += q > 0.0 ? 1.0 : -1.0;  // an even number of half turns
            d -= pi * q;
            magnitudes[k] = static_cast<float>(magnitudeScale * std::sqrt(re * re + im * im));
            frequencies[k] = static_cast<float>((k + d * toBins) * binWidthHz);
        }
    }
};

}  // namespace sarnox
