// The envelope follower: a peak follower with separate attack and release factors.
#pragma once

#include <cmath>

namespace sarnox {

/// Follows |input| with a one-pole smoother whose factor is the attack factor
/// while the input lies above the envelope and the release factor otherwise.
/// A non-finite input sample leaves the envelope where it is, so one bad
/// sample never poisons the envelope.
struct EnvelopeFollowerKernel {
    /// Above this envelope the follower counts as active.
    static constexpr float activityThreshold = 0.0001f;
    /// After a block an envelope smaller than this becomes 0.
    static constexpr float settleThreshold = 1e-10f;

    float envelope = 0.0f;

    /// The per-sample factor for a time in milliseconds: exp(ln 0.01 / (sr × ms
    /// × 0.001)). NaN and times at or below 0 give 0 (the envelope jumps), so the
    /// factor always lies in [0, 1]. Any thread; lock-free.
    static float factor(double ms, double sampleRate) {
        const double samples = sampleRate * ms * 0.001;
        if (!(samples > 0.0)) return 0.0f;
        return static_cast<float>(std::exp(std::log(0.01) / samples));
    }

    /// n samples.
    void process(const float* input, float attackFactor, float releaseFactor, float* out, float* activity, int n) {
        float env = envelope;
        for (int i = 0; i < n; ++i) {
            const float a = std::fabs(input[i]);
            if (std::isfinite(a)) env = a + (env - a) * (a > env ? attackFactor : releaseFactor);
            out[i] = env;
            activity[i] = env > activityThreshold ? 1.0f : 0.0f;
        }
        envelope = std::fabs(env) < settleThreshold ? 0.0f : env;
    }
};

}  // namespace sarnox
