// SlaveDeviceFactory: the hosts of the device manager's slave table as module types.
#pragma once

#include <memory>
#include <string>

#include "engine/MidiDeviceRecord.h"
#include "factory/DeviceFactory.h"

namespace sarnox {

/// One type per free slave row when the factory is made: "SlaveInput_<n>",
/// "SlaveOutput_<n>", "SlaveDuplex_<n>" (n counted per kind in table order),
/// named by the row, filed under "Slave Devices\t<Kind>\t<row name>". A slave
/// device drives the clock, so create() claims the clock-master role first.
/// GUI thread only.
class SlaveDeviceFactory : public DeviceFactory {
public:
    /// Reads the device manager's slave table. GUI thread; takes the engine lock.
    SlaveDeviceFactory();

    /// The device of the type's row, named by the record: null for an unknown
    /// type or a row in use;
    /// InstantiationException("Only one slave/audio device on the patchbay at the
    /// same time") when the clock-master role is refused. GUI thread; takes the engine lock.
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;

protected:
    /// Makes the module of a row whose clock-master claim succeeded: a SlaveDevice
    /// with the row's channel counts and kind, as clock master.
    virtual std::unique_ptr<Gizmol> makeDevice(const std::string& typeId, int row, const MidiDeviceRecord& record);
};

}  // namespace sarnox
