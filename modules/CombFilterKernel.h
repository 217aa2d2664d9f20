// The feedback comb filter with a one-pole damping filter in its loop.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "modules/DelayTimeLength.h"
#include "modules/SampleMath.h"

namespace sarnox {

/// A feedback comb: each sample leaves a ring of one second after a loop of
/// L samples, passes a one-pole low-pass (the damping store) and returns into
/// the ring scaled by the feedback. The loop length comes from a delay time in
/// milliseconds read at the first sample of each group of 8 (truncated to
/// whole samples).
///
/// The ring is allocated by prepare() and never on the processing thread. A
/// value that would enter the ring as an infinity or NaN enters as 0, so the
/// loop always recovers from a non-finite input.
struct CombFilterKernel {
    static constexpr int groupSize = 8;

    std::vector<float> ring;  ///< one second of samples
    DelayTimeLength delay;
    int position = 0;
    float store = 0.0f;  ///< the damping filter's state
    double samplesPerMs = 44.1;

    /// Makes the ring for a sample rate (zeroed) and starts from its first entry. GUI thread; allocates.
    void prepare(int sampleRateHz) {
        ring.assign(static_cast<std::size_t>(sampleRateHz > 3 ? sampleRateHz : 3), 0.0f);
        samplesPerMs = static_cast<double>(sampleRateHz) * 0.001;
        position = 0;
        store = 0.0f;
        delay = DelayTimeLength();
    }

    /// Zeroes the ring; the damping store and the position stay.
    void clearRing() { std::fill(ring.begin(), ring.end(), 0.0f); }

    /// Filters n samples; delayMs is read at the first sample of each group of 8.
    /// feedback and damp are in [0, 1]. Does not allocate.
    void process(const float* input, const float* delayMs, float* output, int n, float feedback, float damp) {
        const int ringSize = static_cast<int>(ring.size());
        if (ringSize == 0) return;  // not prepared
        float* const entries = ring.data();
        const float damp2 = 1.0f - damp;
        int p = position;
        float s = store;
        for (int group = 0; group < n; group += groupSize) {
            delay.update(delayMs[group], samplesPerMs, ringSize, DelayTimeLength::Rounding::towardZero);
            const int length = delay.lengthSamples;
            const int end = std::min(group + groupSize, n);
            for (int i = group; i < end; ++i) {
                if (p >= length) p = 0;
                const float out = SampleMath::flush(entries[p]);
                s = SampleMath::flush(s * damp + out * damp2);
                const float back = input[i] + feedback * s;
                entries[p] = std::fabs(back) <= FLT_MAX ? back : 0.0f;
                ++p;
                output[i] = out;
            }
        }
        position = p;
        store = std::isfinite(s) ? s : 0.0f;
    }
};

}  // namespace sarnox
