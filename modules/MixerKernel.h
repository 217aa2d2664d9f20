// The mixer's kernel: eight ramped, panned mono channels summed into a stereo pair with a ramped master gain.
#pragma once

#include "modules/GainRampKernel.h"

namespace sarnox {

/// Eight channel gains and a master gain, each ramped linearly over one block
/// to its target, and the constant-power sum into left and right.
///
/// Targets come from `MixerKernel::Settings` once per block: a channel is heard
/// at its volume when its mute is off or its solo is on; when any solo is on,
/// only the lowest-numbered soloed channel is heard (even when muted).
struct MixerKernel {
    static constexpr int channelCount = 8;

    /// What one block mixes with, read once at the block's start.
    struct Settings {
        float volume[channelCount] = {};
        bool mute[channelCount] = {};
        bool solo[channelCount] = {};
        float panLeft[channelCount] = {};   ///< cos of the pan angle
        float panRight[channelCount] = {};  ///< sin of the pan angle
        float masterVolume = 0.0f;
    };

    float gain[channelCount] = {};
    float increment[channelCount] = {};
    float target[channelCount] = {};
    float masterGain = 0.0f;
    float masterIncrement = 0.0f;
    float masterTarget = 0.0f;

    /// Index of the lowest soloed channel, or -1.
    static int lowestSolo(const Settings& settings) {
        for (int c = 0; c < channelCount; ++c) {
            if (settings.solo[c]) return c;
        }
        return -1;
    }

    /// Targets and per-sample increments for the block; inverseBlockSize is 1 / block size.
    void beginBlock(const Settings& settings, float inverseBlockSize) {
        const int soloed = lowestSolo(settings);
        for (int c = 0; c < channelCount; ++c) {
            float t = (!settings.mute[c] || settings.solo[c]) ? settings.volume[c] : 0.0f;
            if (soloed >= 0) t = c == soloed ? settings.volume[c] : 0.0f;
            target[c] = GainRampKernel::safeTarget(t);
            increment[c] = static_cast<float>((static_cast<double>(target[c]) - gain[c]) * inverseBlockSize);
        }
        masterTarget = GainRampKernel::safeTarget(settings.masterVolume);
        masterIncrement = static_cast<float>((static_cast<double>(masterTarget) - masterGain) * inverseBlockSize);
    }

    /// Mixes n samples of the eight inputs into left and right.
    void process(const float* const* inputs, const Settings& settings, float* left, float* right, int n) {
        float g[channelCount], step[channelCount];
        double cosine[channelCount], sine[channelCount];
        const float* in[channelCount];
        for (int c = 0; c < channelCount; ++c) {
            g[c] = gain[c];
            step[c] = increment[c];
            cosine[c] = settings.panLeft[c];
            sine[c] = settings.panRight[c];
            in[c] = inputs[c];
        }
        float master = masterGain;
        const float masterStep = masterIncrement;
        for (int i = 0; i < n; ++i) {
            double sumLeft = 0.0, sumRight = 0.0;
            for (int c = 0; c < channelCount; ++c) {
                const double p = static_cast<double>(in[c][i]) * g[c];
                sumLeft += p * cosine[c];
                sumRight += p * sine[c];
                g[c] += step[c];
            }
            left[i] = static_cast<float>(sumLeft * master);
            right[i] = static_cast<float>(sumRight * master);
            master += masterStep;
        }
        // The block ends on the targets (the accumulated steps may differ by rounding).
        for (int c = 0; c < channelCount; ++c) gain[c] = target[c];
        masterGain = masterTarget;
    }
};

}  // namespace sarnox
