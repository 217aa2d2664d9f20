// The sign of the change of a sample stream from one sample to the next.
#pragma once

namespace sarnox {

/// out[i] = 0 where the input equals the sample before it, 1 where it rose,
/// -1 otherwise (a fall, or NaN on either side). The previous sample carries
/// over from block to block.
struct ChangeKernel {
    float previous = 0.0f;

    /// One block; out may be in. Any thread; lock-free.
    void process(const float* in, float* out, int n) {
        float p = previous;
        for (int i = 0; i < n; ++i) {
            const float x = in[i];
            out[i] = x == p ? 0.0f : (x > p ? 1.0f : -1.0f);
            p = x;
        }
        previous = p;
    }
};

}  // namespace sarnox
