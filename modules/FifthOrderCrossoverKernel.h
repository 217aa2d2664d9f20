// The fifth-order crossover: the sum and difference of a third-order and a second-order allpass section.
#pragma once

#include <cfloat>
#include <cmath>

namespace sarnox {

/// Splits x into A1 + A2 (low) and A1 - A2 (high), A1 and A2 being a third-
/// and a second-order allpass of x / 2 whose coefficients follow the crossover
/// frequency, read once per block at its first sample. The frequency is taken
/// into [50 Hz, highestFactor × sample rate] (NaN reads as 50 Hz) before the
/// coefficients are made; a new kernel holds those of 50 Hz.
///
/// Coefficients and histories are doubles: in single precision the direct-form
/// third-order section leaves the unit circle near both ends of the range
/// (50 Hz at 96 kHz, or within a few hertz of the Nyquist frequency). The
/// histories are flushed at the end of each block, and cleared when a
/// non-finite input made them non-finite; outputs beyond the float range
/// (from inputs near it) are held at its ends.
struct FifthOrderCrossoverKernel {
    static constexpr float lowestHz = 50.0f;
    /// The highest crossover frequency as a share of the sample rate: just below
    /// the Nyquist frequency, where the allpass poles would sit on the unit circle.
    static constexpr double highestFactor = 0.4999;

    struct Coefficients {
        double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0, c5 = 0.0;
    };

    Coefficients c;
    float lastFrequencyHz = 0.0f;         ///< the frequency c was made for (0: none yet)
    double x1 = 0.0, x2 = 0.0, x3 = 0.0;  ///< previous half inputs
    double y1 = 0.0, y2 = 0.0, y3 = 0.0;  ///< previous outputs of the third-order section
    double w1 = 0.0, w2 = 0.0;            ///< previous outputs of the second-order section

    /// A history value too small to be a single-precision normal number becomes 0.
    static double flush(double value) { return std::fabs(value) < FLT_MIN ? 0.0 : value; }

    /// A double output as a float, held within the float range (NaN passes).
    static float toFloat(double value) {
        return static_cast<float>(value > FLT_MAX ? FLT_MAX : (value < -FLT_MAX ? -FLT_MAX : value));
    }

    /// A frequency taken into the working range.
    static float clampFrequency(float frequencyHz, float sampleRateHz) {
        const float highest = static_cast<float>(static_cast<double>(sampleRateHz) * highestFactor);
        if (!(frequencyHz > lowestHz)) return lowestHz;  // NaN too
        return frequencyHz < highest ? frequencyHz : highest;
    }

    /// The coefficients for a frequency already in range.
    static Coefficients coefficientsFor(float frequencyHz, float sampleRateHz) {
        static const double h = 1.0 + std::sqrt(5.0);
        const double t = std::tan(static_cast<double>(frequencyHz) * (1.0 / sampleRateHz) * (2.0 * M_PI) * 0.5);
        const double t2 = t * t;
        const double t3 = t2 * t;
        Coefficients out;
        const double d1 = h * (t + t2) + 2.0 * (1.0 + t3);
        out.c1 = ((h * t2 + 6.0 * t3 - h * t - 6.0) / d1);
        out.c2 = ((6.0 * (1.0 + t3) - h * (t + t2)) / d1);
        out.c3 = ((2.0 * t3 - h * t2 + h * t - 2.0) / d1);
        const double d2 = h * t + 2.0 * (1.0 + t2);
        out.c4 = ((4.0 * t2 - 4.0) / d2);
        out.c5 = ((2.0 * (1.0 + t2) - h * t) / d2);
        return out;
    }

    /// A new filter at rest with the coefficients of 50 Hz.
    void start(float sampleRateHz) {
        c = coefficientsFor(lowestHz, sampleRateHz);
        lastFrequencyHz = 0.0f;
        clearHistory();
    }

    void clearHistory() { x1 = x2 = x3 = y1 = y2 = y3 = w1 = w2 = 0.0; }

    /// Splits n samples into low and high at the frequency of the block's first control sample.
    void process(const float* input, float frequencyHz, float* low, float* high, int n, float sampleRateHz) {
        const float f = clampFrequency(frequencyHz, sampleRateHz);
        if (f != lastFrequencyHz) {
            c = coefficientsFor(f, sampleRateHz);
            lastFrequencyHz = f;
        }
        const double c1 = c.c1, c2 = c.c2, c3 = c.c3, c4 = c.c4, c5 = c.c5;
        double X1 = x1, X2 = x2, X3 = x3, Y1 = y1, Y2 = y2, Y3 = y3, W1 = w1, W2 = w2;
        for (int i = 0; i < n; ++i) {
            const double d = static_cast<double>(input[i]) * 0.5;
            const double a1 = X3 + c1 * (X2 - Y1) + c2 * (X1 - Y2) + c3 * (d - Y3);
            const double a2 = X2 + c4 * (X1 - W1) + c5 * (d - W2);
            Y3 = Y2;
            Y2 = Y1;
            Y1 = a1;
            W2 = W1;
            W1 = a2;
            X3 = X2;
            X2 = X1;
            X1 = d;
            low[i] = toFloat(a1 + a2);
            high[i] = toFloat(a1 - a2);
        }
        const bool finite = std::isfinite(X1) && std::isfinite(X2) && std::isfinite(X3) && std::isfinite(Y1) &&
                            std::isfinite(Y2) && std::isfinite(Y3) && std::isfinite(W1) && std::isfinite(W2);
        if (!finite) {
            clearHistory();
            return;
        }
        x1 = X1;
        x2 = X2;
        x3 = X3;
        y1 = flush(Y1);
        y2 = flush(Y2);
        y3 = flush(Y3);
        w1 = flush(W1);
        w2 = flush(W2);
    }
};

}  // namespace sarnox
