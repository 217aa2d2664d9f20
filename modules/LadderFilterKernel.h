// The four-stage ladder low-pass of the Moog VCF module.
#pragma once

#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

/// A four-stage ladder low-pass with feedback. `setParameters` derives the
/// working values when a parameter changes; `process` runs the stages per
/// sample in double precision and stores every state as a float. A state that
/// an infinite input or coefficient made non-finite is cleared at the end of
/// the block.
///
/// The working cutoff is held to the parameter's range [0, 1.16]. At cutoff 0
/// (reachable in the hidden mode) the input gain is 0 and every stage would
/// become a pure integrator of what it still holds, growing without bound; the
/// ladder is silent there instead: it clears its stages and outputs 0.
struct LadderFilterKernel {
    static constexpr float maxCutoff = 1.16f;

    float cutoff = 0.0f;     ///< working cutoff f (0 .. 1.16)
    float resonance = 0.0f;  ///< r
    float feedback = 0.0f;   ///< fb
    float inputGain = 0.0f;  ///< g
    float in1 = 0.0f, in2 = 0.0f, in3 = 0.0f, in4 = 0.0f;
    float out1 = 0.0f, out2 = 0.0f, out3 = 0.0f, out4 = 0.0f;

    /// Forgets the stage states (not the working values).
    void resetStages() { in1 = in2 = in3 = in4 = out1 = out2 = out3 = out4 = 0.0f; }

    /// The working values for a cutoff (0 .. 1.16) and resonance (0 .. 4). Below
    /// 0.05 the cutoff is raised to 0.05 unless the hidden mode lifts the floor.
    /// A non-finite cutoff or resonance leaves the previous working values.
    void setParameters(float cutoffValue, float resonanceValue, bool hiddenMode) {
        if (!std::isfinite(cutoffValue) || !std::isfinite(resonanceValue)) return;
        float f = cutoffValue > maxCutoff ? maxCutoff : cutoffValue;
        if (f < 0.05f && !hiddenMode) f = 0.05f;
        if (f < 0.0f) f = 0.0f;
        const double fd = f;
        cutoff = f;
        resonance = resonanceValue;
        feedback = SampleMath::flush(static_cast<float>(resonanceValue * (1.0 - 0.15 * fd * fd)));
        inputGain = SampleMath::flush(static_cast<float>(0.35013 * (fd * fd) * (fd * fd)));
    }

    /// Filters n samples.
    void process(const float* input, float* output, int n) {
        if (inputGain == 0.0f) {
            resetStages();
            for (int i = 0; i < n; ++i) output[i] = 0.0f;
            return;
        }
        const double q = 1.0 - static_cast<double>(cutoff);
        const double fb = feedback;
        const double g = inputGain;
        float i1 = in1, i2 = in2, i3 = in3, i4 = in4;
        float o1 = out1, o2 = out2, o3 = out3, o4 = out4;
        for (int i = 0; i < n; ++i) {
            const float u = static_cast<float>((input[i] - o4 * fb) * g);
            o1 = static_cast<float>(q * o1 + 0.3 * i1 + u);
            i1 = u;
            o2 = static_cast<float>(q * o2 + 0.3 * i2 + o1);
            i2 = o1;
            o3 = static_cast<float>(q * o3 + 0.3 * i3 + o2);
            i3 = o2;
            o4 = static_cast<float>(q * o4 + 0.3 * i4 + o3);
            i4 = o3;
            output[i] = o4;
            o1 = SampleMath::flush(o1);
            o2 = SampleMath::flush(o2);
            o3 = SampleMath::flush(o3);
            o4 = SampleMath::flush(o4);
            i1 = SampleMath::flush(i1);
            i2 = SampleMath::flush(i2);
            i3 = SampleMath::flush(i3);
            i4 = SampleMath::flush(i4);
        }
        in1 = i1; in2 = i2; in3 = i3; in4 = i4;
        out1 = o1; out2 = o2; out3 = o3; out4 = o4;
        const float sum = i1 + i2 + i3 + i4 + o1 + o2 + o3 + o4;  // NaN or infinite when any state is
        if (!std::isfinite(sum) && !allFinite()) resetStages();
    }

private:
    bool allFinite() const {
        return std::isfinite(in1) && std::isfinite(in2) && std::isfinite(in3) && std::isfinite(in4) &&
               std::isfinite(out1) && std::isfinite(out2) && std::isfinite(out3) && std::isfinite(out4);
    }
};

}  // namespace sarnox
