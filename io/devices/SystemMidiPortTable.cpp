// The machine's MIDI port table.
#include "io/devices/SystemMidiPortTable.h"

#include <string>
#include <vector>

#include "platform/MidiSystem.h"

namespace sarnox {

// The system is read only at the first call; the count answered is every port then present, even
// those beyond maxEntries, so it can exceed the entries held.
int SystemMidiPortTable::midiDeviceCount() {
    if (!filled_) fill();
    return systemCount_;
}

std::optional<MidiPortEntry> SystemMidiPortTable::deviceEntry(int index) {
    // Indexes past the ports that fit answer none even when midiDeviceCount is larger.
    if (!filled_) fill();
    if (index < 0 || index >= entryCount_) return std::nullopt;
    return entries_[static_cast<std::size_t>(index)];
}

void SystemMidiPortTable::fill() {
    // The table counts as filled before the ports are read, so fill runs once per table.
    filled_ = true;
    entryCount_ = 0;
    const std::vector<std::string> outputs = MidiSystem::outputPortNames();
    const std::vector<std::string> inputs = MidiSystem::inputPortNames();
    systemCount_ = static_cast<int>(outputs.size() + inputs.size());
    for (const std::string& name : outputs) {
        // Once maxEntries are held, fill returns, so a full set of outputs leaves every input out.
        if (entryCount_ == maxEntries) return;
        entries_[static_cast<std::size_t>(entryCount_++)] = MidiPortEntry{name, false, true};
    }
    // Inputs follow the outputs in one index space: with 3 outputs and 2 inputs, indexes 0 to 2
    // are outputs and 3 to 4 inputs.
    for (const std::string& name : inputs) {
        if (entryCount_ == maxEntries) return;
        entries_[static_cast<std::size_t>(entryCount_++)] = MidiPortEntry{name, true, false};
    }
}

}  // namespace sarnox
