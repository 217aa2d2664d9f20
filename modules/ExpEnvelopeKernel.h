// The exponential decay envelope shared by the two exponential envelope modules.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// An envelope that jumps to 1 on every non-zero trigger sample and then falls
/// by a constant factor per sample, reaching 1 % after the decay time plus one
/// millisecond.
struct ExpEnvelopeKernel {
    /// Below this level the envelope counts as inactive.
    static constexpr float activityThreshold = 0.0001f;

    float level = 0.0f;

    /// The per-sample factor for a decay time in milliseconds:
    /// exp(ln 0.01 / ((ms + 1) × sr × 0.001)). NaN and negative times count as
    /// 0, so the factor always lies in [0, 1]. Any thread; lock-free.
    static float decayFactor(double ms, double sampleRate) {
        if (!(ms > 0.0)) ms = 0.0;
        const double samples = (ms + 1.0) * sampleRate * 0.001;
        if (!(samples > 0.0)) return 0.0f;
        return static_cast<float>(std::exp(std::log(0.01) / samples));
    }

    /// n samples with the factor k.
    void process(const float* trigger, float k, float* envelope, float* activity, int n) {
        float levelLocal = level;
        for (int i = 0; i < n; ++i) {
            if (trigger[i] != 0.0f) levelLocal = 1.0f;
            envelope[i] = levelLocal;
            levelLocal = SampleMath::flush(levelLocal * k);
            activity[i] = levelLocal > activityThreshold ? 1.0f : 0.0f;
        }
        level = levelLocal;
    }
};

}  // namespace sarnox
