// The MIDI port table of the machine, read from the system once.
#pragma once

#include <array>
#include <optional>

#include "engine/MidiPortTable.h"

namespace sarnox {

/// The machine's MIDI ports for the device manager, from the API chosen in
/// MidiSystem: the output ports first, then the input ports, in one index
/// space. The ports are read from the system at the first call and kept, so
/// the count and the entries always agree; ports that appear later are seen by the next table made (the next
/// program start). Ports past maxEntries are left out: the last inputs, or
/// all inputs and the outputs beyond the limit.
class SystemMidiPortTable : public MidiPortTable {
public:
    /// Outputs plus inputs of the system when the ports were read (may exceed maxEntries).
    /// GUI thread; caller holds the engine lock.
    int midiDeviceCount() override;

    /// The entry at index, read once; none outside 0 to maxEntries - 1 and none
    /// past the ports read. GUI thread; caller holds the engine lock.
    std::optional<MidiPortEntry> deviceEntry(int index) override;

private:
    void fill();

    bool filled_ = false;
    int entryCount_ = 0;
    int systemCount_ = 0;
    std::array<MidiPortEntry, maxEntries> entries_;
};

}  // namespace sarnox
