// The linear attack-decay-sustain-release envelope shared by the two ADSR modules.
#pragma once

#include <cmath>

#include "engine/DspConversions.h"

namespace sarnox {

/// A linear ADSR driven by a gate and a retrigger stream.
///
/// The stage changes first (a gate sample of exactly 1.0 is on, anything else
/// off; a retrigger of exactly 1.0 while the gate is on restarts the attack
/// from the current level), then the level moves by the stage's increment.
/// The release slope is −sustain / release length whatever the level it
/// starts from; with a sustain of 0 that slope is 0, so a release entered
/// during the attack or the decay then falls from its starting level to 0
/// over the release length instead of hanging.
struct AdsrKernel {
    enum Stage { Idle = 0, Attack = 1, Decay = 2, Sustain = 3, Release = 4 };

    /// The longest segment, in samples (a bound that keeps every count an int).
    static constexpr int maxLengthSamples = 1 << 30;

    /// Per-sample increments and the sustain level, from the segment lengths.
    struct Rates {
        float sustain = 0.0f;
        float attackIncrement = 1.0f;
        float decayIncrement = 0.0f;
        float releaseIncrement = 0.0f;
        int releaseLength = 0;

        /// Lengths in samples (0: the segment takes one sample) and the sustain
        /// level as a fraction. Any thread; lock-free.
        static Rates fromLengths(int attack, int decay, int release, double sustain) {
            Rates r;
            r.sustain = static_cast<float>(sustain);
            r.attackIncrement = static_cast<float>(attack > 0 ? 1.0 / attack : 1.0);
            r.decayIncrement = static_cast<float>(decay > 0 ? -(1.0 - sustain) / decay : -(1.0 - sustain));
            r.releaseIncrement = static_cast<float>(release > 0 ? -sustain / release : -sustain);
            r.releaseLength = release;
            return r;
        }
    };

    int stage = Idle;
    float level = 0.0f;
    float target = 0.0f;
    /// The slope of a release whose own slope is not falling (sustain 0).
    float fallbackRelease = 0.0f;

    /// A time in milliseconds as samples: the nearest integer (ties to even) of
    /// sr × ms × 0.001; NaN and times at or below 0 give 0, huge ones the bound.
    static int lengthSamples(double ms, double sampleRate) {
        const double samples = sampleRate * ms * 0.001;
        if (!(samples > 0.0)) return 0;
        if (samples >= maxLengthSamples) return maxLengthSamples;
        return roundToEvenInt(samples);
    }

    /// The sustain level of a percentage: NaN and negative values give 0.
    static double sustainLevel(double percent) { return percent > 0.0 ? percent * 0.01 : 0.0; }

    /// Forgets the envelope: idle at 0.
    void reset() {
        stage = Idle;
        level = 0.0f;
        target = 0.0f;
        fallbackRelease = 0.0f;
    }

    /// n samples; retrigger is null when that input is unlinked.
    void process(const float* gate, const float* retrigger, float* envelope, float* activity, int n,
                 const Rates& r) {
        int stageLocal = stage;
        float levelLocal = level;
        float targetLocal = target;
        float fallback = fallbackRelease;
        for (int i = 0; i < n; ++i) {
            const bool gateOn = gate[i] == 1.0f;
            if (stageLocal == Idle || stageLocal == Release) {
                if (gateOn) {
                    stageLocal = Attack;
                    targetLocal = 1.0f;
                }
            } else if (!gateOn) {
                stageLocal = Release;
                targetLocal = 0.0f;
                fallback = levelLocal > 0.0f
                               ? static_cast<float>(-static_cast<double>(levelLocal) /
                                                    (r.releaseLength > 0 ? r.releaseLength : 1))
                               : 0.0f;
            } else if (retrigger && retrigger[i] == 1.0f) {
                stageLocal = Attack;
                targetLocal = 1.0f;
            }
            switch (stageLocal) {
                case Idle: levelLocal = 0.0f; break;
                case Attack:
                    levelLocal += r.attackIncrement;
                    if (!(levelLocal < targetLocal)) {
                        levelLocal = 1.0f;
                        targetLocal = r.sustain;
                        stageLocal = Decay;
                    }
                    break;
                case Decay:
                    levelLocal += r.decayIncrement;
                    if (levelLocal <= targetLocal) {
                        stageLocal = Sustain;
                        levelLocal = r.sustain;
                    }
                    break;
                case Sustain: break;
                default:  // Release
                    levelLocal += r.releaseIncrement < 0.0f ? r.releaseIncrement : fallback;
                    if (levelLocal <= targetLocal) {
                        stageLocal = Idle;
                        levelLocal = 0.0f;
                    }
                    break;
            }
            envelope[i] = levelLocal;
            activity[i] = stageLocal != Idle ? 1.0f : 0.0f;
        }
        stage = stageLocal;
        level = levelLocal;
        target = targetLocal;
        fallbackRelease = fallback;
    }
};

}  // namespace sarnox
