// The MIDI device factory: records per usable MIDI row.
#include "factory/MidiDeviceFactory.h"

#include "engine/DeviceManager.h"
#include "engine/Gizmol.h"
#include "io/devices/MidiDevice.h"

namespace sarnox {

// Each usable row gets a record tied to its row index; unusable rows are skipped without advancing
// the counter, so the numbers per kind count only usable rows in table order.
MidiDeviceFactory::MidiDeviceFactory() {
    DeviceManager& manager = DeviceManager::instance();
    KindCounter counter;
    const int rows = manager.midiDeviceCount();
    for (int row = 0; row < rows; ++row) {
        const MidiDeviceRecord record = manager.midiDevice(row);
        if (!record.usable) continue;
        const std::string kind = kindWord(record.kind);
        // The type id joins "Midi", the kind word, an underscore and the count for that kind; the
        // display path nests the kind and the row name under tabs.
        addRecord(CatalogRecord("Midi" + kind + "_" + std::to_string(counter.next(record.kind)),
                                record.displayName, "MIDI Devices\t" + kind + "\t" + record.displayName),
                  row);
    }
}

std::unique_ptr<Gizmol> MidiDeviceFactory::create(const std::string& typeId) {
    CatalogRecord catalogRecord;
    const int row = findRow(typeId, &catalogRecord);
    DeviceManager& manager = DeviceManager::instance();
    // The stored row is checked against the table's current size, since the table may have shrunk
    // after the factory was made.
    if (row < 0 || row >= manager.midiDeviceCount()) return nullptr;
    const MidiDeviceRecord record = manager.midiDevice(row);
    // A row already in use answers null rather than a second device.
    if (!record.free) return nullptr;
    std::unique_ptr<Gizmol> module = makeDevice(typeId, row, record, manager.claimMidiClock(row));
    // The module is renamed to the record's display name only when one was made.
    if (module) module->setName(catalogRecord.displayName);
    return module;
}

std::unique_ptr<Gizmol> MidiDeviceFactory::makeDevice(const std::string& typeId, int row,
                                                      const MidiDeviceRecord& record, bool master) {
    return std::make_unique<MidiDevice>(typeId, row, record.hasInput, record.hasOutput, record.kind, master);
}

}  // namespace sarnox
