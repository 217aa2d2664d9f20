// The delay line's per-sample loop: a fractional delay read from a RingDelay by one of six interpolations.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "modules/RingDelay.h"
#include "modules/SampleMath.h"

namespace sarnox {

/// Delays a stream by a length in samples (a float per sample, or one for the
/// whole block), reading between ring entries by the chosen interpolation.
///
/// Each length is taken into [0, maxDelaySamples] first (NaN reads as 0), then
/// raised to the interpolation's minimum (1 for the 4-point kinds, 2 for the
/// 6-point spline), rounded to the nearest 1/65536 and split into a whole part
/// n and a fraction t. The ring is made once with room for the longest delay
/// and the widest interpolation (ringRequest entries), so the loop never has
/// to grow it. An infinite or NaN input enters the ring as 0.
struct DelayLineKernel {
    enum class Interpolation {
        truncation = 0,
        rounding = 1,  ///< reads as truncation: the whole part is used
        linear = 2,
        spline4 = 3,
        hermite4 = 4,
        spline6 = 5,
    };
    static constexpr int interpolationCount = 6;
    static constexpr float maxDelaySamples = 65535.0f;
    /// The entries the ring must hold: the longest delay plus the three newer
    /// entries that the 6-point spline reads past it, plus the one just written.
    static constexpr int ringRequest = 65535 + 3 + 1;

    /// An interpolation from a parameter or a layout, clamped to the six kinds.
    static Interpolation interpolationFromIndex(int index) {
        return static_cast<Interpolation>(index < 0 ? 0
                                                    : (index >= interpolationCount ? interpolationCount - 1 : index));
    }

    /// A delay length as the whole entries back and the fraction between them.
    struct Split {
        int whole = 0;
        float fraction = 0.0f;
    };

    /// Splits a delay length for an interpolation (range, minimum, 16.16 rounding).
    static Split split(float delaySamples, Interpolation kind) {
        float d = delaySamples >= 0.0f ? (delaySamples <= maxDelaySamples ? delaySamples : maxDelaySamples) : 0.0f;
        if ((kind == Interpolation::spline4 || kind == Interpolation::hermite4) && d < 1.0f) d = 1.0f;
        if (kind == Interpolation::spline6 && d < 2.0f) d = 2.0f;
        Split out;
        out.whole = static_cast<std::uint16_t>(SampleMath::fixedPointIntegerPart(d));
        out.fraction = static_cast<float>(static_cast<double>(d) - out.whole);
        return out;
    }

    /// The interpolated value at entry r + t of the ring (r wrapped with the mask).
    template <Interpolation kind>
    static float read(const float* ring, int mask, int r, float t) {
        if constexpr (kind == Interpolation::truncation || kind == Interpolation::rounding) {
            return ring[r & mask];
        } else if constexpr (kind == Interpolation::linear) {
            return (1.0f - t) * ring[r & mask] + t * ring[(r + 1) & mask];
        } else if constexpr (kind == Interpolation::spline4) {
            const float a = ring[(r - 1) & mask], b = ring[r & mask], c = ring[(r + 1) & mask],
                        e = ring[(r + 2) & mask];
            return b + 0.5f * t *
                           (c - a +
                            t * (a - 2.0f * b + c +
                                 t * (9.0f * (c - b) + 3.0f * (a - e) +
                                      t * (15.0f * (b - c) + 5.0f * (e - a) + t * (6.0f * (c - b) + 2.0f * (a - e))))));
        } else if constexpr (kind == Interpolation::hermite4) {
            const float a = ring[(r - 1) & mask], b = ring[r & mask], c = ring[(r + 1) & mask],
                        e = ring[(r + 2) & mask];
            return b + t * (0.5f * (c - a) +
                            t * (a - 2.5f * b + 2.0f * c - 0.5f * e + t * (1.5f * (b - c) + 0.5f * (e - a))));
        } else {
            const float qm2 = ring[(r - 2) & mask], qm1 = ring[(r - 1) & mask], q0 = ring[r & mask];
            const float q1 = ring[(r + 1) & mask], q2 = ring[(r + 2) & mask], q3 = ring[(r + 3) & mask];
            constexpr float k = 1.0f / 24.0f;
            return q0 +
                   (t * k) *
                       (16.0f * (q1 - qm1) + 2.0f * (qm2 - q2) +
                        t * (16.0f * (q1 + qm1) - qm2 - 30.0f * q0 - q2 +
                             t * (66.0f * q1 - 70.0f * q0 - 33.0f * q2 + 39.0f * qm1 + 7.0f * q3 - 9.0f * qm2 +
                                  t * (126.0f * q0 - 124.0f * q1 + 61.0f * q2 - 64.0f * qm1 - 12.0f * q3 + 13.0f * qm2 +
                                       t * (25.0f * (qm1 - q2) + 50.0f * (q1 - q0) + 5.0f * (q3 - qm2))))));
        }
    }

    /// Delays n samples by the per-sample lengths of delaySamples, or by
    /// constantDelay for the whole block when delaySamples is null (an
    /// unlinked length input). Does not allocate.
    static void process(RingDelay& ring, Interpolation kind, const float* input, const float* delaySamples,
                        float constantDelay, float* output, int n) {
        switch (kind) {
            case Interpolation::truncation:
                run<Interpolation::truncation>(ring, input, delaySamples, constantDelay, output, n);
                break;
            case Interpolation::rounding:
                run<Interpolation::rounding>(ring, input, delaySamples, constantDelay, output, n);
                break;
            case Interpolation::linear:
                run<Interpolation::linear>(ring, input, delaySamples, constantDelay, output, n);
                break;
            case Interpolation::spline4:
                run<Interpolation::spline4>(ring, input, delaySamples, constantDelay, output, n);
                break;
            case Interpolation::hermite4:
                run<Interpolation::hermite4>(ring, input, delaySamples, constantDelay, output, n);
                break;
            case Interpolation::spline6:
                run<Interpolation::spline6>(ring, input, delaySamples, constantDelay, output, n);
                break;
        }
    }

private:
    template <Interpolation kind>
    static void run(RingDelay& ring, const float* input, const float* delaySamples, float constantDelay, float* output,
                    int n) {
        if (ring.size() < ringRequest) return;  // not prepared
        float* const entries = ring.data();
        const int mask = ring.mask();
        int w = ring.writePosition();
        const Split fixed = split(constantDelay, kind);
        for (int i = 0; i < n; ++i) {
            const Split s = delaySamples ? split(delaySamples[i], kind) : fixed;
            const int r = w + s.whole;
            const float x = input[i];
            entries[w] = std::fabs(x) <= FLT_MAX ? x : 0.0f;
            w = (w - 1) & mask;
            output[i] = SampleMath::flush(read<kind>(entries, mask, r, s.fraction));
        }
        ring.setWritePosition(w);
    }
};

}  // namespace sarnox
