// One row of the device manager's MIDI (and slave) device tables.
#pragma once

#include <string>

#include "engine/DeviceKind.h"

namespace sarnox {

class DeviceModule;

/// One MIDI port row, in the order of the MIDI port table (outputs first, then
/// inputs). Slave device rows have the same shape, with their channel counts in
/// hasInput and hasOutput.
struct MidiDeviceRecord {
    /// The device module placed for the row while the row is in use; null otherwise.
    DeviceModule* module = nullptr;
    DeviceKind kind = DeviceKind::Input;
    /// Port name followed by "(in)" or "(out)".
    std::string displayName;
    /// 1 for an input port (slave rows: the input channel count).
    int hasInput = 0;
    /// 1 for an output port (slave rows: the output channel count).
    int hasOutput = 0;
    /// No module uses the row.
    bool free = true;
    /// The row was read without error.
    bool usable = false;
};

}  // namespace sarnox
