// The biquad of the filter module: cookbook coefficients in bandwidth form and the direct-form-I loop.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// One biquad section: five normalised coefficients and the history.
///
/// `computeCoefficients` runs once per block (the cutoff and bandwidth inputs
/// are read at the block's first sample); `process` is the per-sample loop.
/// Coefficients that come out non-finite are refused (the previous ones stay),
/// the frequency is held below the Nyquist frequency and the bandwidth within
/// (0, 10], and a history that an infinite input made non-finite is cleared at
/// the end of the block, so no input leaves the filter broken.
struct BiquadKernel {
    enum class Type {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        notch = 3,
        peakingBand = 4,
        lowShelf = 5,
        highShelf = 6,
    };
    static constexpr int typeCount = 7;

    /// y = c0·x + c1·x1 + c2·x2 − c3·y1 − c4·y2.
    struct Coefficients {
        float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;

        bool isFinite() const {
            return std::isfinite(c0) && std::isfinite(c1) && std::isfinite(c2) && std::isfinite(c3) &&
                   std::isfinite(c4);
        }
    };

    Coefficients coefficients;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    int previousType = -1;  ///< type of the last coefficient computation (-1: none yet)

    /// A type index from a parameter or a layout, clamped to the seven types.
    static Type typeFromIndex(int index) {
        return static_cast<Type>(index < 0 ? 0 : (index >= typeCount ? typeCount - 1 : index));
    }

    /// Forgets the history (not the coefficients).
    void resetHistory() { x1 = x2 = y1 = y2 = 0.0f; }

    /// The largest frequency the filter accepts: the float just below sr/2.
    static float highestFrequency(float nyquist) { return std::nextafter(nyquist, 0.0f); }

    /// Holds a frequency to (0, sr/2): NaN, zero and tiny values read as 0.1 Hz, as an unlinked input does.
    static float clampFrequency(float frequencyHz, float nyquist) {
        float f = std::fabs(frequencyHz);
        if (!(f >= 0.00001f)) return 0.1f;
        const float top = highestFrequency(nyquist);
        return f > top ? top : f;
    }

    /// Holds a bandwidth in octaves to (0, 10]: exactly 0 reads as 0.001, NaN as 1.
    static float clampBandwidth(float bandwidthOctaves) {
        float bw = std::fabs(bandwidthOctaves);
        if (bw == 0.0f) return 0.001f;
        if (!(bw <= 10.0f)) return std::isnan(bw) ? 1.0f : 10.0f;
        return bw;
    }

    /// The normalised coefficients for a type, gain (dB), frequency (Hz) and bandwidth
    /// (octaves); twoPi is the double 2π, sampleRate the float rate. A, w0, sin, cos,
    /// alpha and beta are single-precision intermediates, the rest double.
    static Coefficients makeCoefficients(Type type, double gainDb, double frequencyHz, double bandwidthOctaves,
                                         double twoPi, float sampleRate) {
        const double a = static_cast<float>(std::pow(10.0, gainDb * 0.025));
        const float w0 = static_cast<float>(frequencyHz * twoPi / sampleRate);
        const double sn = static_cast<float>(std::sin(static_cast<double>(w0)));
        const double cs = static_cast<float>(std::cos(static_cast<double>(w0)));
        const double alpha =
            static_cast<float>(sn * std::sinh(0.34657359027997264 * w0 * bandwidthOctaves / sn));
        const double beta = static_cast<float>(std::sqrt(a + a));
        double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        switch (type) {
            case Type::lowPass:
                b0 = (1 - cs) / 2; b1 = 1 - cs; b2 = (1 - cs) / 2;
                a0 = 1 + alpha; a1 = -2 * cs; a2 = 1 - alpha;
                break;
            case Type::highPass:
                b0 = (1 + cs) / 2; b1 = -(1 + cs); b2 = (1 + cs) / 2;
                a0 = 1 + alpha; a1 = -2 * cs; a2 = 1 - alpha;
                break;
            case Type::bandPass:
                b0 = alpha; b1 = 0; b2 = -alpha;
                a0 = 1 + alpha; a1 = -2 * cs; a2 = 1 - alpha;
                break;
            case Type::notch:
                b0 = 1; b1 = -2 * cs; b2 = 1;
                a0 = 1 + alpha; a1 = -2 * cs; a2 = 1 - alpha;
                break;
            case Type::peakingBand:
                b0 = 1 + alpha * a; b1 = -2 * cs; b2 = 1 - alpha * a;
                a0 = 1 + alpha / a; a1 = -2 * cs; a2 = 1 - alpha / a;
                break;
            case Type::lowShelf:
                b0 = a * ((a + 1) - (a - 1) * cs + beta * sn);
                b1 = 2 * a * ((a - 1) - (a + 1) * cs);
                b2 = a * ((a + 1) - (a - 1) * cs - beta * sn);
                a0 = (a + 1) + (a - 1) * cs + beta * sn;
                a1 = -2 * ((a - 1) + (a + 1) * cs);
                a2 = (a + 1) + (a - 1) * cs - beta * sn;
                break;
            case Type::highShelf:
                b0 = a * ((a + 1) + (a - 1) * cs + beta * sn);
                b1 = -2 * a * ((a - 1) + (a + 1) * cs);
                b2 = a * ((a + 1) + (a - 1) * cs - beta * sn);
                a0 = (a + 1) - (a - 1) * cs + beta * sn;
                a1 = 2 * ((a - 1) - (a + 1) * cs);
                a2 = (a + 1) - (a - 1) * cs - beta * sn;
                break;
        }
        const double q = 1.0 / a0;
        Coefficients c;
        c.c0 = static_cast<float>(b0 * q);
        c.c1 = static_cast<float>(b1 * q);
        c.c2 = static_cast<float>(b2 * q);
        c.c3 = static_cast<float>(a1 * q);
        c.c4 = static_cast<float>(a2 * q);
        return c;
    }

    /// Computes and installs the coefficients. A type other than the previous
    /// computation's clears the history first. Non-finite results are refused:
    /// the previous coefficients stay. Returns whether the new ones were taken.
    bool computeCoefficients(Type type, double gainDb, double frequencyHz, double bandwidthOctaves, double twoPi,
                             float sampleRate) {
        if (static_cast<int>(type) != previousType) {
            resetHistory();
            previousType = static_cast<int>(type);
        }
        const Coefficients fresh = makeCoefficients(type, gainDb, frequencyHz, bandwidthOctaves, twoPi, sampleRate);
        if (!fresh.isFinite()) return false;
        coefficients = fresh;
        return true;
    }

    /// Filters n samples.
    void process(const float* input, float* output, int n) {
        const double c0 = coefficients.c0, c1 = coefficients.c1, c2 = coefficients.c2;
        const double c3 = coefficients.c3, c4 = coefficients.c4;
        float lx1 = x1, lx2 = x2, ly1 = y1, ly2 = y2;
        for (int i = 0; i < n; ++i) {
            const float x = SampleMath::flush(input[i]);
            const float y = SampleMath::flush(
                static_cast<float>(c0 * x + c1 * lx1 + c2 * lx2 - c3 * ly1 - c4 * ly2));
            lx2 = lx1;
            lx1 = x;
            ly2 = ly1;
            ly1 = y;
            output[i] = y;
        }
        // A non-finite input may have reached the history: start clean next block.
        if (std::isfinite(lx1) && std::isfinite(lx2) && std::isfinite(ly1) && std::isfinite(ly2)) {
            x1 = lx1; x2 = lx2; y1 = ly1; y2 = ly2;
        } else {
            resetHistory();
        }
    }
};

}  // namespace sarnox
