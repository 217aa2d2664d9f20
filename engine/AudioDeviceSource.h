// Where the device manager reads the machine's audio devices from.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace sarnox {

/// What the audio API reports of one device.
struct AudioDeviceInfo {
    std::string name;
    std::string hostApiName;
    int maxInputChannels = 0;
    int maxOutputChannels = 0;
    double defaultLowInputLatencySeconds = 0.0;
    double defaultLowOutputLatencySeconds = 0.0;
    double defaultHighInputLatencySeconds = 0.0;
    double defaultHighOutputLatencySeconds = 0.0;
    double defaultSampleRateHz = 0.0;
};

/// The audio device enumeration the device manager builds its audio table from:
/// PortAudio in the program, a list of rows in tests.
class AudioDeviceSource {
public:
    virtual ~AudioDeviceSource() = default;

    /// The API's version text. GUI thread; caller holds the engine lock.
    virtual std::string versionText() = 0;

    /// Initialises the API; the result is not looked at. GUI thread; caller holds the engine lock.
    virtual void initialize() = 0;

    /// Terminates the API. GUI thread; caller holds the engine lock.
    virtual void terminate() = 0;

    /// Number of devices; a negative number is an API error code.
    /// GUI thread; caller holds the engine lock.
    virtual int deviceCount() = 0;

    /// The information of device index, none when the API has none. May throw.
    /// GUI thread; caller holds the engine lock.
    virtual std::optional<AudioDeviceInfo> deviceInfo(int index) = 0;

    /// The API's text for an error code. GUI thread; caller holds the engine lock.
    virtual std::string errorText(int errorCode) = 0;

    /// The program's source: PortAudio.
    static std::unique_ptr<AudioDeviceSource> makePortAudio();
};

}  // namespace sarnox
