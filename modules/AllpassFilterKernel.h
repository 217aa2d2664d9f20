// The delay-line allpass filter of the reverberators.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "modules/DelayTimeLength.h"
#include "modules/SampleMath.h"

namespace sarnox {

/// A delay-line allpass: the ring (one second) returns its sample b after a
/// loop of L samples; x + b × coefficient goes back in and b - x comes out.
/// The loop length comes from a delay time in milliseconds read at the first
/// sample of each group of 8 (rounded to whole samples, ties to even).
///
/// The ring is allocated by prepare() and never on the processing thread. A
/// value that would enter the ring as an infinity or NaN enters as 0.
struct AllpassFilterKernel {
    static constexpr int groupSize = 8;

    std::vector<float> ring;  ///< one second of samples
    DelayTimeLength delay;
    int position = 0;
    double samplesPerMs = 44.1;

    /// Makes the ring for a sample rate (zeroed) and starts from its first entry. GUI thread; allocates.
    void prepare(int sampleRateHz) {
        ring.assign(static_cast<std::size_t>(sampleRateHz > 3 ? sampleRateHz : 3), 0.0f);
        samplesPerMs = static_cast<double>(sampleRateHz) * 0.001;
        position = 0;
        delay = DelayTimeLength();
    }

    /// Zeroes the ring; the position stays.
    void clearRing() { std::fill(ring.begin(), ring.end(), 0.0f); }

    /// Filters n samples; delayMs is read at the first sample of each group of 8.
    /// coefficient is in [0, 1]. Does not allocate.
    void process(const float* input, const float* delayMs, float* output, int n, float coefficient) {
        const int ringSize = static_cast<int>(ring.size());
        if (ringSize == 0) return;  // not prepared
        float* const entries = ring.data();
        int p = position;
        for (int group = 0; group < n; group += groupSize) {
            delay.update(delayMs[group], samplesPerMs, ringSize, DelayTimeLength::Rounding::nearestEven);
            const int length = delay.lengthSamples;
            const int end = std::min(group + groupSize, n);
            for (int i = group; i < end; ++i) {
                if (p >= length) p = 0;
                const float x = input[i];
                const float b = SampleMath::flush(entries[p]);
                const float back = x + b * coefficient;
                entries[p] = std::fabs(back) <= FLT_MAX ? back : 0.0f;
                ++p;
                output[i] = b - x;
            }
        }
        position = p;
    }
};

}  // namespace sarnox
