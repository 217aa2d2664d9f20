// Sample-and-hold on the rising, falling or either edges of a trigger stream.
#pragma once

namespace sarnox {

/// Holds the input taken at trigger edges. A rising edge is the first positive
/// trigger after one at or below 0, a falling edge the first negative one
/// after one at or above 0; "either edge" takes every change of sign (a
/// trigger of exactly 0 changes nothing). A new kernel is armed, so a trigger
/// already past its edge samples on the very first sample.
struct SampleAndHoldKernel {
    enum TriggerType { Rising = 0, Falling = 1, Either = 2 };

    float held = 0.0f;
    bool armed = true;
    int lastSign = 1;

    /// n samples.
    void process(int type, const float* input, const float* trigger, float* out, int n) {
        float heldLocal = held;
        bool armedLocal = armed;
        int sign = lastSign;
        for (int i = 0; i < n; ++i) {
            const float t = trigger[i];
            if (type == Rising) {
                if (t <= 0.0f) {
                    armedLocal = true;
                    sign = -1;
                }
                if (armedLocal && t > 0.0f) {
                    heldLocal = input[i];
                    armedLocal = false;
                    sign = 1;
                }
            } else if (type == Falling) {
                if (t >= 0.0f) {
                    armedLocal = true;
                    sign = 1;
                }
                if (armedLocal && t < 0.0f) {
                    heldLocal = input[i];
                    armedLocal = false;
                    sign = -1;
                }
            } else if (sign == 1 && t < 0.0f) {
                heldLocal = input[i];
                sign = -1;
                armedLocal = false;
            } else if (sign == -1 && t > 0.0f) {
                heldLocal = input[i];
                sign = 1;
                armedLocal = false;
            } else if (armedLocal) {
                heldLocal = input[i];
                armedLocal = false;
            }
            out[i] = heldLocal;
        }
        held = heldLocal;
        armed = armedLocal;
        lastSign = sign;
    }
};

}  // namespace sarnox
