// The two-voice grain engine shared by the audio file granulator and the buffer granulator.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/Random.h"

namespace sarnox {

/// The per-block controls of a grain engine, read from the module's parameters.
struct GrainSettings {
    int minSteady = 0;      ///< shorter bound of a grain's steady part, samples
    int steadyRange = 0;    ///< longer bound minus shorter bound
    int zeroThreshold = 0;  ///< a grain is silent when a draw exceeds it
    float minRate = 0.0f;
    float maxRate = 0.0f;
    float stepRange = 0.0f;  ///< (maxRate - minRate) * "Change Pitch"
    float stretch1 = 0.0f;   ///< spread of grain starts, fraction of the spread base
    float stretch2 = 0.0f;   ///< advance of the start per grain, fraction of the grain length
};

/// Two voices take turns over a pair of sample arrays: while one plays the
/// steady part of its grain the other waits, then the waiting one starts a new
/// grain near the previous grain's start and a raised-cosine crossfade hands
/// the output over to it. The phase cycle is 2 (A alone) -> 0 (A to B) ->
/// 3 (B alone) -> 1 (B to A) -> 2.
///
/// Circular: the sample after the last one is sample 0 (a ring); otherwise the
/// arrays carry a guard sample past the end (a pooled file).
///
/// Positions and grain starts always lie in [0, L) (L = wrap length), whatever
/// the rates, spreads and stretches, so reads stay within the arrays.
///
/// Threads: processing thread only; allocates nothing. The module resets it
/// under the engine lock.
template <bool Circular>
class GrainEngine {
public:
    struct Voice {
        float position = 0.0f;
        float rate = 0.0f;
        int steady = 0;
        bool silent = false;
    };

    /// Tries of the rate walk before the rate is clamped into the range instead.
    static constexpr int kRateWalkTries = 64;

    /// Phase 2 with voice A at 0, counters 0, last grain start 0, fade index 0.
    void restart() {
        a_ = Voice{};
        b_ = Voice{};
        lastStart_ = 0.0f;
        phase_ = 2;
        fadeIndex_ = 0;
    }

    /// Ends a running crossfade's table walk from its start (a new fade length).
    void resetFadeIndex() { fadeIndex_ = 0; }

    /// Takes the block's controls; both rates go to the middle of the rate range.
    void beginBlock(const GrainSettings& settings) {
        s_ = settings;
        const float middle = (s_.minRate + s_.maxRate) * 0.5f;
        a_.rate = middle;
        b_.rate = middle;
    }

    /// Runs `frames` output samples. left/right hold `size` samples (plus a guard
    /// sample when not circular); wrap is L; spreadBase times stretch 1 is the
    /// spread of grain starts; fade holds fadeLength (>= 1) weights.
    void process(const float* left, const float* right, int size, float wrap, double spreadBase, const float* fade,
                 int fadeLength, float* outLeft, float* outRight, int frames) {
        for (int n = 0; n < frames; ++n) {
            float aL = 0.0f, aR = 0.0f, bL = 0.0f, bR = 0.0f;
            switch (phase_) {
                case 0:
                case 1: {
                    read(a_, left, right, size, aL, aR);
                    read(b_, left, right, size, bL, bR);
                    advance(a_, wrap);
                    advance(b_, wrap);
                    walk(a_);
                    walk(b_);
                    const int index = fadeIndex_ < fadeLength ? fadeIndex_ : fadeLength - 1;
                    const float w = fade[index];
                    ++fadeIndex_;
                    if (phase_ == 0) {
                        outLeft[n] = aL + (bL - aL) * w;
                        outRight[n] = aR + (bR - aR) * w;
                    } else {
                        outLeft[n] = bL + (aL - bL) * w;
                        outRight[n] = bR + (aR - bR) * w;
                    }
                    if (fadeIndex_ >= fadeLength) {
                        phase_ = phase_ == 0 ? 3 : 2;
                        a_.steady = drawSteady();
                        b_.steady = drawSteady();
                    }
                    break;
                }
                default: {
                    Voice& alone = phase_ == 2 ? a_ : b_;
                    Voice& next = phase_ == 2 ? b_ : a_;
                    read(alone, left, right, size, aL, aR);
                    advance(alone, wrap);
                    walk(alone);
                    outLeft[n] = aL;
                    outRight[n] = aR;
                    if (alone.steady <= 0) {
                        phase_ = phase_ == 2 ? 0 : 1;
                        startGrain(next, size, wrap, spreadBase, fadeLength);
                    } else {
                        --alone.steady;
                    }
                    break;
                }
            }
        }
    }

    /// Wraps a position into [0, L): once by L for the ordinary case, by a
    /// floating modulo beyond it; 0 for L <= 0 or a value that is not finite.
    static float wrapInto(double position, double wrap) {
        if (!(wrap > 0.0)) return 0.0f;
        if (position >= wrap) {
            position -= wrap;
            if (position >= wrap) position = std::fmod(position, wrap);
        } else if (position < 0.0) {
            position += wrap;
            if (position < 0.0) {
                position = std::fmod(position, wrap);
                if (position < 0.0) position += wrap;
            }
        }
        float result = static_cast<float>(position);
        if (!(result >= 0.0f && result < static_cast<float>(wrap))) result = 0.0f;
        return result;
    }

    int phase() const { return phase_; }
    int fadeIndex() const { return fadeIndex_; }
    float lastGrainStart() const { return lastStart_; }
    const Voice& voiceA() const { return a_; }
    const Voice& voiceB() const { return b_; }

private:
    static void read(const Voice& voice, const float* left, const float* right, int size, float& outL, float& outR) {
        if (voice.silent) return;
        const int i = static_cast<int>(voice.position);
        const float f = voice.position - static_cast<float>(i);
        int j = i + 1;
        if (Circular && j >= size) j = 0;
        outL = left[i] + (left[j] - left[i]) * f;
        outR = right[i] + (right[j] - right[i]) * f;
    }

    static void advance(Voice& voice, float wrap) {
        float position = voice.position + voice.rate;
        if (position >= wrap || position < 0.0f) position = wrapInto(position, wrap);
        voice.position = position;
    }

    void walk(Voice& voice) const {
        const float half = s_.stepRange * 0.5f;
        for (int tries = 0; tries < kRateWalkTries; ++tries) {
            const float v = static_cast<float>(Random::next()) * s_.stepRange / 32767.0f + voice.rate - half;
            if (s_.minRate <= v && v <= s_.maxRate) {
                voice.rate = v;
                return;
            }
        }
        float rate = voice.rate;
        if (!(rate >= s_.minRate)) rate = s_.minRate;
        if (rate > s_.maxRate) rate = s_.maxRate;
        voice.rate = rate;
    }

    int drawSteady() const {
        const std::int64_t r = Random::next();
        return s_.minSteady + static_cast<int>((r * static_cast<std::int64_t>(s_.steadyRange)) >> 15);
    }

    void startGrain(Voice& voice, int size, float wrap, double spreadBase, int fadeLength) {
        const double grainLength = static_cast<double>(voice.steady) + fadeLength;
        const double spread = spreadBase * s_.stretch1;
        const double start = static_cast<double>(Random::next()) / 32767.0 * spread + lastStart_ -
                             (spread / 2.0 - grainLength * s_.stretch2);
        lastStart_ = wrapInto(start, wrap);
        voice.position = lastStart_;
        fadeIndex_ = 0;
        voice.silent = Random::next() > s_.zeroThreshold;
        (void)size;
    }

    GrainSettings s_;
    Voice a_;
    Voice b_;
    float lastStart_ = 0.0f;
    int phase_ = 2;
    int fadeIndex_ = 0;
};

/// Fills table[0 .. length - 1] with the rising raised cosine (1 - cos(pi i / length)) / 2.
inline void fillFadeTable(float* table, int length) {
    for (int i = 0; i < length; ++i)
        table[i] = static_cast<float>((1.0 - std::cos(3.14159265358979323846 * i / length)) * 0.5);
}

}  // namespace sarnox
