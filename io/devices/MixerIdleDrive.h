// What the mixer host calls on a placed mixer device module at every GUI idle.
#pragma once

namespace sarnox {

/// A placed mixer device module, as the mixer host idles it.
class MixerIdleDrive {
public:
    virtual ~MixerIdleDrive() = default;

    /// Drives the device while processing is off. GUI thread.
    virtual void idleDrive() = 0;
};

}  // namespace sarnox
