// The audio device source over PortAudio.
#include <portaudio.h>

#include "engine/AudioDeviceSource.h"
#include "platform/JackServer.h"
#include "platform/Log.h"

namespace sarnox {

namespace {

class PortAudioDeviceSource : public AudioDeviceSource {
public:
    std::string versionText() override {
        const char* text = Pa_GetVersionText();
        return text ? text : "";
    }

    /// With PortAudio's JACK host API up, the JACK server is watched from then on:
    /// its clients die with the server, and closing them must be left alone then.
    void initialize() override {
        Pa_Initialize();
        if (Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0) watchJackServer();
    }

    /// PortAudio's JACK host API closes its client when terminated and aborts the
    /// program when that fails, which it does once the server has gone away (a
    /// JACK server stopped, or restarted, while the program ran). Then the host
    /// APIs are left as they are: this runs at exit, and the dead client has
    /// nothing to close.
    void terminate() override {
        if (Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0 && jackServerWentAway()) {
            logLine("The JACK server went away: PortAudio is left without terminating it");
            return;
        }
        Pa_Terminate();
    }

    int deviceCount() override { return Pa_GetDeviceCount(); }

    std::optional<AudioDeviceInfo> deviceInfo(int index) override {
        const PaDeviceInfo* device = Pa_GetDeviceInfo(index);
        if (!device) return std::nullopt;
        AudioDeviceInfo info;
        info.name = device->name ? device->name : "";
        if (const PaHostApiInfo* api = Pa_GetHostApiInfo(device->hostApi); api && api->name) info.hostApiName = api->name;
        info.maxInputChannels = device->maxInputChannels;
        info.maxOutputChannels = device->maxOutputChannels;
        info.defaultLowInputLatencySeconds = device->defaultLowInputLatency;
        info.defaultLowOutputLatencySeconds = device->defaultLowOutputLatency;
        info.defaultHighInputLatencySeconds = device->defaultHighInputLatency;
        info.defaultHighOutputLatencySeconds = device->defaultHighOutputLatency;
        info.defaultSampleRateHz = device->defaultSampleRate;
        return info;
    }

    std::string errorText(int errorCode) override {
        const char* text = Pa_GetErrorText(static_cast<PaError>(errorCode));
        return text ? text : "";
    }
};

}  // namespace

std::unique_ptr<AudioDeviceSource> AudioDeviceSource::makePortAudio() {
    return std::make_unique<PortAudioDeviceSource>();
}

}  // namespace sarnox
