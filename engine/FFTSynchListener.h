// The interface of the spectral modules that the FFT hop clock tells when a frame is due.
#pragma once

#include <cstdint>

namespace sarnox {

/// Told once per FFT hop that a new spectral frame is due. A spectral module sets
/// its frame-due flag here and, for values that must not change between the frames
/// of one hop, takes its pending value as the current one.
class FFTSynchListener {
public:
    virtual ~FFTSynchListener() = default;

    /// A hop ended with the block at timeSamples; the module sees the new frame in
    /// its next block. Processing thread only; does not allocate.
    virtual void fftHop(std::int64_t timeSamples) = 0;
};

}  // namespace sarnox
