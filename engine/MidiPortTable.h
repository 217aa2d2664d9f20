// The system's MIDI ports as the device manager reads them.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace sarnox {

/// One MIDI port: exactly one of isInput and isOutput is set.
struct MidiPortEntry {
    std::string name;
    bool isInput = false;
    bool isOutput = false;
};

/// The table of the system's MIDI ports: outputs first, then inputs, at most
/// maxEntries of them. The MIDI ports layer fills it; until then the device
/// manager reads an empty one.
class MidiPortTable {
public:
    /// Entries a port table holds at most; ports past it are never read.
    static constexpr int maxEntries = 64;

    virtual ~MidiPortTable() = default;

    /// Number of the system's MIDI output ports plus its input ports (may exceed maxEntries).
    /// GUI thread; caller holds the engine lock.
    virtual int midiDeviceCount() = 0;

    /// The entry of port index (outputs first, then inputs); none outside 0 to maxEntries - 1.
    /// GUI thread; caller holds the engine lock.
    virtual std::optional<MidiPortEntry> deviceEntry(int index) = 0;

    /// A table without ports.
    static std::unique_ptr<MidiPortTable> makeEmpty();
};

}  // namespace sarnox
