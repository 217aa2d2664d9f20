// A gain that moves linearly to its target over one block, and the constant-power pan law.
#pragma once

#include <cmath>

namespace sarnox {

/// A click-free gain: each block the gain moves in equal steps from where it is
/// to the target, so that sample i of the block uses current + i × increment,
/// and ends the block on the target. A target that is not finite counts as 0
/// (silence), so the ramp never carries NaN or infinity into later blocks.
struct GainRampKernel {
    float current = 0.0f;
    float increment = 0.0f;

    /// A target from a parameter, made safe: NaN and infinities become 0.
    static inline float safeTarget(float target) { return std::isfinite(target) ? target : 0.0f; }

    /// Sets the increment towards the target for a block; inverseBlockSize is 1 / block size.
    void beginBlock(float target, float inverseBlockSize) {
        increment = static_cast<float>((static_cast<double>(safeTarget(target)) - current) * inverseBlockSize);
    }

    /// Ends the block on the target (the accumulated steps may differ from it by rounding).
    void endBlock(float target) { current = safeTarget(target); }

    /// Scales a stereo pair over n samples with the ramp (beginBlock first, endBlock after).
    /// A held gain is a plain multiply; a moving one uses current + i × increment,
    /// so that the loop vectorises.
    void processStereo(const float* __restrict in0, const float* __restrict in1, float* __restrict out0,
                       float* __restrict out1, int n) {
        const float start = current;
        const float step = increment;
        if (step == 0.0f) {
            for (int i = 0; i < n; ++i) {
                out0[i] = in0[i] * start;
                out1[i] = in1[i] * start;
            }
            return;
        }
        for (int i = 0; i < n; ++i) {
            const float gain = start + static_cast<float>(i) * step;
            out0[i] = in0[i] * gain;
            out1[i] = in1[i] * gain;
        }
        current = start + static_cast<float>(n) * step;
    }
};

/// The constant-power pan and cross-fade law: angle 0 is all left (first), π/2
/// all right (second); the gains are cos θ and sin θ, stored as floats.
struct PanLaw {
    float left = 1.0f;
    float right = 0.0f;

    static inline PanLaw forAngle(float angleRadians) {
        PanLaw law;
        law.left = static_cast<float>(std::cos(static_cast<double>(angleRadians)));
        law.right = static_cast<float>(std::sin(static_cast<double>(angleRadians)));
        return law;
    }
};

}  // namespace sarnox
