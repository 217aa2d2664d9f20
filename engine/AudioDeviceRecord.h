// One row of the device manager's audio device table.
#pragma once

#include <string>

#include "engine/DeviceKind.h"

namespace sarnox {

class DeviceModule;

/// One audio device row: one per PortAudio device (the row index is then the
/// PortAudio device index) and one per input/output pair of equal name and host
/// API, appended after them as a duplex row.
struct AudioDeviceRecord {
    /// The device module placed for the row while the row is in use; null otherwise.
    DeviceModule* module = nullptr;
    DeviceKind kind = DeviceKind::Input;
    /// Device name followed by "(in)", "(out)" or "(duplex)".
    std::string displayName;
    /// Name of the device's host API ("ALSA", "JACK Audio Connection Kit", "OSS", ...).
    std::string hostApiName;
    double lowInputLatencySeconds = 0.0;
    double lowOutputLatencySeconds = 0.0;
    double highInputLatencySeconds = 0.0;
    double highOutputLatencySeconds = 0.0;
    double defaultSampleRateHz = 0.0;
    /// The name as the host API reports it.
    std::string deviceName;
    /// PortAudio device index used for input, -1 for none.
    int inputDevice = -1;
    /// PortAudio device index used for output, -1 for none.
    int outputDevice = -1;
    int maxInputs = 0;
    int maxOutputs = 0;
    /// No module uses the row.
    bool free = true;
    /// The row's information was read without error.
    bool usable = false;
    /// The audio device factory offers the row (never an input-only row).
    bool listed = false;
};

}  // namespace sarnox
