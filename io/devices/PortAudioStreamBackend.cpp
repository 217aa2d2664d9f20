// The audio stream backend over PortAudio: non-interleaved float32, dither off.
#include <portaudio.h>

#include <memory>

#include "io/devices/AudioStreamBackend.h"
#include "platform/JackServer.h"
#include "platform/Log.h"

namespace sarnox {

namespace {

/// What PortAudio's callback forwards to; lives as long as its stream.
struct CallbackTarget {
    AudioStreamCallback callback;
    void* userData;
};

class PortAudioStream : public AudioStream {
public:
    PortAudioStream(PaStream* stream, std::unique_ptr<CallbackTarget> target, bool onJack)
        : stream_(stream), target_(std::move(target)), onJack_(onJack) {}
    ~PortAudioStream() override { close(); }

    int start() override { return Pa_StartStream(stream_); }

    int close() override {
        if (!stream_) return paNoError;
        if (onJack_ && jackServerWentAway()) {
            // PortAudio's JACK host API closes a stream by waiting for the server's
            // process thread to take it off, for ten minutes when the server has gone
            // away (even when one of the same name was started again). The server
            // took the callbacks with it: the stream is given up.
            logLine("The JACK server went away: its audio stream is given up without closing");
            stream_ = nullptr;
            return paNoError;
        }
        const PaError result = Pa_CloseStream(stream_);
        stream_ = nullptr;
        return result;
    }

    std::optional<AudioStreamLatency> latency() override {
        const PaStreamInfo* info = stream_ ? Pa_GetStreamInfo(stream_) : nullptr;
        if (!info) return std::nullopt;
        return AudioStreamLatency{info->inputLatency, info->outputLatency};
    }

private:
    PaStream* stream_;
    std::unique_ptr<CallbackTarget> target_;
    const bool onJack_;  // a side of the stream is a device of PortAudio's JACK host API
};

/// A device of PortAudio's JACK host API.
bool jackDevice(int device) {
    const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
    const PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    return info && jack >= 0 && info->hostApi == jack;
}

PaStreamParameters parametersFor(int device, int channels) {
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = channels;
    parameters.sampleFormat = paFloat32 | paNonInterleaved;
    parameters.suggestedLatency = 0.0;
    parameters.hostApiSpecificStreamInfo = nullptr;
    return parameters;
}

// PortAudio's callback: with paNonInterleaved the buffers are arrays of channel pointers.
int portAudioCallback(const void* input, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* userData) {
    const auto* target = static_cast<const CallbackTarget*>(userData);
    return target->callback(static_cast<const float* const*>(input), static_cast<float* const*>(output), frameCount,
                            target->userData);
}

class PortAudioStreamBackend : public AudioStreamBackend {
public:
    int checkFormat(const AudioStreamRequest& request) override {
        const PaStreamParameters input = parametersFor(request.inputDevice, request.inputChannels);
        const PaStreamParameters output = parametersFor(request.outputDevice, request.outputChannels);
        return Pa_IsFormatSupported(request.inputChannels > 0 ? &input : nullptr,
                                    request.outputChannels > 0 ? &output : nullptr, request.sampleRateHz);
    }

    int open(const AudioStreamRequest& request, AudioStreamCallback callback, void* userData,
             std::unique_ptr<AudioStream>& stream) override {
        stream.reset();
        const PaStreamParameters input = parametersFor(request.inputDevice, request.inputChannels);
        const PaStreamParameters output = parametersFor(request.outputDevice, request.outputChannels);
        auto target = std::make_unique<CallbackTarget>(CallbackTarget{callback, userData});
        PaStream* opened = nullptr;
        const PaError result = Pa_OpenStream(&opened, request.inputChannels > 0 ? &input : nullptr,
                                             request.outputChannels > 0 ? &output : nullptr, request.sampleRateHz,
                                             request.framesPerBuffer, paDitherOff, portAudioCallback, target.get());
        if (result != paNoError) return result;
        const bool onJack = (request.inputChannels > 0 && jackDevice(request.inputDevice)) ||
                            (request.outputChannels > 0 && jackDevice(request.outputDevice));
        stream = std::make_unique<PortAudioStream>(opened, std::move(target), onJack);
        return paNoError;
    }

    std::string errorText(int errorCode) override {
        const char* text = Pa_GetErrorText(static_cast<PaError>(errorCode));
        return text ? text : "";
    }

    bool refusesSampleRate(int errorCode) override { return errorCode == paInvalidSampleRate; }
};

AudioStreamBackend* installedBackend = nullptr;

}  // namespace

AudioStreamBackend& AudioStreamBackend::current() {
    static PortAudioStreamBackend portAudio;
    return installedBackend ? *installedBackend : portAudio;
}

AudioStreamBackend* AudioStreamBackend::install(AudioStreamBackend* backend) {
    AudioStreamBackend* previous = installedBackend;
    installedBackend = backend;
    return previous;
}

}  // namespace sarnox
