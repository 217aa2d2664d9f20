// One open audio stream of an audio device, and what opening one asks for.
#pragma once

#include <optional>

namespace sarnox {

/// What an audio device asks of its stream: 32-bit float, one buffer per
/// channel, dither off, one callback per block of framesPerBuffer frames.
struct AudioStreamRequest {
    /// Device index of the capture side, used when inputChannels is above 0.
    int inputDevice = -1;
    /// Channels captured; 0 opens the stream without input.
    int inputChannels = 0;
    /// Device index of the play side.
    int outputDevice = -1;
    /// Channels played.
    int outputChannels = 0;
    double sampleRateHz = 0.0;
    unsigned long framesPerBuffer = 0;
};

/// The latencies a started stream reports.
struct AudioStreamLatency {
    double inputSeconds = 0.0;
    double outputSeconds = 0.0;
};

/// The stream callback: one buffer per channel (inputs null when the stream has
/// no input), frameCount frames each; answers 0 to continue.
using AudioStreamCallback = int (*)(const float* const* inputs, float* const* outputs, unsigned long frameCount,
                                    void* userData);

/// An open stream. Its callback runs between a successful start() and close().
class AudioStream {
public:
    /// Closes the stream when close() was not called. GUI thread; takes no lock.
    virtual ~AudioStream() = default;

    /// Starts the callbacks; 0 or an error code. GUI thread; takes no lock.
    virtual int start() = 0;

    /// Stops and closes the stream; returns when the callback no longer runs and
    /// will not run again; 0 or an error code. Never from the stream's own callback.
    /// GUI thread; takes no lock.
    virtual int close() = 0;

    /// The latencies of the running stream, none when the API has none.
    /// GUI thread; takes no lock.
    virtual std::optional<AudioStreamLatency> latency() = 0;
};

}  // namespace sarnox
