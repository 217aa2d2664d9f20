// MidiDeviceFactory: the MIDI ports of the device manager's MIDI table as module types.
#pragma once

#include <memory>
#include <string>

#include "engine/MidiDeviceRecord.h"
#include "factory/DeviceFactory.h"

namespace sarnox {

/// One type per usable MIDI row when the factory is made: "MidiInput_<n>",
/// "MidiOutput_<n>", "MidiDuplex_<n>" (n counted per kind in table order), named
/// by the row, filed under "MIDI Devices\t<Kind>\t<row name>". MIDI devices never
/// drive the clock, so any number may be placed. GUI thread only.
class MidiDeviceFactory : public DeviceFactory {
public:
    /// Reads the device manager's MIDI table. GUI thread; takes the engine lock.
    MidiDeviceFactory();

    /// The device of the type's row, named by the record; null for an unknown
    /// type or a row in use.
    /// GUI thread; takes the engine lock.
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;

protected:
    /// Makes the module of a free row (a MidiDevice); `master` is the device
    /// manager's answer (always false).
    virtual std::unique_ptr<Gizmol> makeDevice(const std::string& typeId, int row, const MidiDeviceRecord& record,
                                               bool master);
};

}  // namespace sarnox
