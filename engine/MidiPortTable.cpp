// The empty MIDI port table used until the MIDI ports layer provides one.
#include "engine/MidiPortTable.h"

namespace sarnox {

namespace {

class EmptyMidiPortTable : public MidiPortTable {
public:
    int midiDeviceCount() override { return 0; }
    std::optional<MidiPortEntry> deviceEntry(int) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<MidiPortTable> MidiPortTable::makeEmpty() { return std::make_unique<EmptyMidiPortTable>(); }

}  // namespace sarnox
