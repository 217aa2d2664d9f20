// What the device manager drives of the module placed for one of its device rows.
#pragma once

namespace sarnox {

/// The side of a device module (audio, MIDI or slave device) that the device
/// manager uses: it starts and stops every placed device together with processing.
/// A device module derives from its module class and from this interface; the
/// device manager never owns or deletes it.
class DeviceModule {
public:
    virtual ~DeviceModule() = default;

    /// Starts the device: an audio device opens and starts its stream, a slave
    /// device its link, a MIDI device its input. False when the device could not
    /// start (the device has reported why). An audio or slave device that starts
    /// drives the blocks through DeviceManager::runBlock from then on.
    /// GUI thread; caller holds the engine lock.
    virtual bool startDevice() = 0;

    /// Stops the device. Returns only when its block routine no longer runs and
    /// will not be called again. Does nothing when the device is not started.
    /// GUI thread; caller holds the engine lock.
    virtual void stopDevice() = 0;
};

}  // namespace sarnox
