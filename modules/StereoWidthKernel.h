// The stereo squeezer's mix: each side keeps a direct share and takes a cross share of the other.
#pragma once

namespace sarnox {

/// left' = direct × left + cross × right, right' = direct × right + cross × left,
/// with direct = w / 2 + 1/2 and cross = (1 - w) / 2 for a width w in [0, 1]
/// (1 leaves the image alone, 0 makes it mono).
struct StereoWidthKernel {
    float direct = 1.0f;
    float cross = 0.0f;

    /// The gains for a width, taken into [0, 1] first (NaN reads as 1).
    static StereoWidthKernel forWidth(float width) {
        const float w = width >= 0.0f ? (width <= 1.0f ? width : 1.0f) : (width < 0.0f ? 0.0f : 1.0f);
        StereoWidthKernel kernel;
        kernel.direct = w * 0.5f + 0.5f;
        kernel.cross = (1.0f - w) * 0.5f;
        return kernel;
    }

    /// n samples of both channels. Does not allocate.
    void process(const float* in0, const float* in1, float* out0, float* out1, int n) const {
        const float a = direct, b = cross;
        for (int i = 0; i < n; ++i) {
            const float left = in0[i], right = in1[i];
            out0[i] = a * left + b * right;
            out1[i] = a * right + b * left;
        }
    }
};

}  // namespace sarnox
