// The pitch scaler's per-frame rule: each bin takes the bin the scale points to, its frequency scaled.
#pragma once

#include <cmath>

namespace sarnox {

/// Transposes one frame pair. Bin j takes source bin round(j / scale) (ties to
/// even) when that lies inside the frame: its magnitude, and its frequency
/// times the scale, when the source magnitude is above 0. A bin whose
/// frequency is still 0 then repeats the output bin below it. Bins whose
/// source lies beyond the frame are 0 in both outputs.
struct PitchScaleKernel {
    /// The inverse scale used for a scale of 0 or below (or NaN): only bin 0 has a source.
    static constexpr float inverseOfNoScale = 10000.0f;

    float scale = 0.0f;    ///< the frequency factor
    float inverse = 0.0f;  ///< 1 / scale, or inverseOfNoScale

    /// Takes a scale. Any thread; lock-free.
    void setScale(float newScale) {
        scale = newScale;
        inverse = newScale > 0.0f ? 1.0f / newScale : inverseOfNoScale;
    }

    /// One frame of n values. Any thread; lock-free.
    void run(const float* inFrequencies, const float* inMagnitudes, float* outFrequencies, float* outMagnitudes,
             int n) const {
        const float bins = static_cast<float>(n);
        for (int j = 0; j < n; ++j) {
            outFrequencies[j] = 0.0f;
            outMagnitudes[j] = 0.0f;
            const float source = std::nearbyint(static_cast<float>(j) * inverse);
            if (!(source < bins)) continue;  // beyond the frame (or NaN): both stay 0
            const int from = static_cast<int>(source);
            if (inMagnitudes[from] > 0.0f) {
                outMagnitudes[j] = inMagnitudes[from];
                outFrequencies[j] = inFrequencies[from] * scale;
            }
            if (outFrequencies[j] == 0.0f && j > 0) {
                outFrequencies[j] = outFrequencies[j - 1];
                outMagnitudes[j] = outMagnitudes[j - 1];
            }
        }
    }
};

}  // namespace sarnox
