// AudioDeviceFactory: the audio interfaces of the device manager's audio table as module types.
#pragma once

#include <memory>
#include <string>

#include "engine/AudioDeviceRecord.h"
#include "factory/DeviceFactory.h"

namespace sarnox {

/// One type per audio row that is free, usable and listed when the factory is
/// made (output and duplex rows: input-only rows are never listed):
/// "AudioOutput_<n>" / "AudioDuplex_<n>" (n counted per kind in table order),
/// named by the row, filed under "Audio Devices\t<Kind>\t<host API>\t<row name>".
/// Only one audio device may be on the patchbay: create() claims the
/// clock-master role first. GUI thread only.
class AudioDeviceFactory : public DeviceFactory {
public:
    /// Reads the device manager's audio table. GUI thread; takes the engine lock.
    AudioDeviceFactory();

    /// The device of the type's row, named by the record: null for an unknown
    /// type or a row in use; InstantiationException("Only one audio device on the
    /// patchbay at the same time") when the clock-master role is refused.
    /// GUI thread; takes the engine lock.
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;

protected:
    /// Makes the module of a row whose clock-master claim succeeded.
    virtual std::unique_ptr<Gizmol> makeDevice(const std::string& typeId, int row, const AudioDeviceRecord& record);
};

}  // namespace sarnox
