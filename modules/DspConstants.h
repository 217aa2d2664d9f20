// The sample-rate constants the kernels of the signal modules work with, as one small value record.
#pragma once

#include <cmath>

#include "engine/StaticDSP.h"

namespace sarnox {

/// The single-precision constants a kernel needs from the global DSP settings.
/// Modules fill it from `StaticDSP`; kernel tests make it for any rate with
/// `forSampleRate`, which derives every value the way the settings do (π in
/// extended precision, 2π and π/2 from it, each rounded to float once).
struct DspConstants {
    float sampleRateF = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float nyquist = 22050.0f;
    float inverseBufferSize = 1.0f / 256.0f;
    float pi = 3.14159274f;
    float twoPi = 6.28318548f;
    float halfPi = 1.57079637f;
    float quarterPi = 0.785398185f;
    double twoPiDouble = 6.283185307179586;

    /// The constants of the global DSP settings in force. Any thread; lock-free.
    static DspConstants fromStaticDSP() {
        DspConstants c;
        c.sampleRateF = StaticDSP::sampleRateF;
        c.inverseSampleRate = StaticDSP::inverseSampleRate;
        c.nyquist = StaticDSP::nyquist;
        c.inverseBufferSize = StaticDSP::inverseBufferSize;
        c.pi = StaticDSP::piF;
        c.twoPi = StaticDSP::twoPiF;
        c.halfPi = StaticDSP::halfPiF;
        c.quarterPi = StaticDSP::quarterPiF;
        c.twoPiDouble = StaticDSP::twoPi;
        return c;
    }

    /// Constants for a sample rate and a block size.
    static DspConstants forSampleRate(int sampleRateHz, int blockSize = 256) {
        const long double piExtended = 4.0L * std::atan(1.0L);
        DspConstants c;
        c.sampleRateF = static_cast<float>(sampleRateHz);
        c.inverseSampleRate = 1.0f / static_cast<float>(sampleRateHz);
        c.nyquist = static_cast<float>(sampleRateHz) * 0.5f;
        c.inverseBufferSize = 1.0f / static_cast<float>(blockSize);
        c.pi = static_cast<float>(piExtended);
        c.twoPi = static_cast<float>(2.0L * piExtended);
        c.halfPi = static_cast<float>(piExtended / 2.0L);
        c.quarterPi = static_cast<float>(piExtended / 4.0L);
        c.twoPiDouble = static_cast<double>(2.0L * piExtended);
        return c;
    }
};

}  // namespace sarnox
