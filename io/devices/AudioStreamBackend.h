// Where audio devices open their streams: PortAudio in the program, a stand-in in tests.
#pragma once

#include <memory>
#include <string>

#include "io/devices/AudioStream.h"

namespace sarnox {

/// Opens the streams of the audio devices. The program uses PortAudio (after the
/// device manager initialised it); tests without an audio server install one that
/// runs the callback on a thread of its own.
class AudioStreamBackend {
public:
    virtual ~AudioStreamBackend() = default;

    /// 0 when the device takes the request's format and rate, else an error code.
    /// GUI thread; takes no lock.
    virtual int checkFormat(const AudioStreamRequest& request) = 0;

    /// Opens a stopped stream that will call callback(…, userData); 0 and the
    /// stream, or an error code and no stream. GUI thread; takes no lock.
    virtual int open(const AudioStreamRequest& request, AudioStreamCallback callback, void* userData,
                     std::unique_ptr<AudioStream>& stream) = 0;

    /// The API's text for an error code. GUI thread; takes no lock.
    virtual std::string errorText(int errorCode) = 0;

    /// True when the error code says the device does not run at the sample
    /// rate asked for. GUI thread; takes no lock.
    virtual bool refusesSampleRate(int errorCode) { return false; }

    /// The backend in use: the installed one, else PortAudio. GUI thread; takes no lock.
    static AudioStreamBackend& current();

    /// Installs a backend (not owned; null restores PortAudio) and returns the
    /// previous one. GUI thread, while no device has a stream open; takes no lock.
    static AudioStreamBackend* install(AudioStreamBackend* backend);
};

}  // namespace sarnox
