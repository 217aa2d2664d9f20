// The slave device factory: records per free slave row, and the clock-master rule on create.
#include "factory/SlaveDeviceFactory.h"

#include "engine/DeviceManager.h"
#include "engine/Gizmol.h"
#include "factory/InstantiationException.h"
#include "io/devices/SlaveDevice.h"
#include "platform/Translation.h"

namespace sarnox {

// Only rows that are free now get a type, and the per-kind counter advances only for them, so rows
// in use take no number. The records are fixed here, and create() checks the table again.
SlaveDeviceFactory::SlaveDeviceFactory() {
    DeviceManager& manager = DeviceManager::instance();
    KindCounter counter;
    const int rows = manager.slaveDeviceCount();
    for (int row = 0; row < rows; ++row) {
        const MidiDeviceRecord record = manager.slaveDevice(row);
        if (!record.free) continue;
        const std::string kind = kindWord(record.kind);
        addRecord(CatalogRecord("Slave" + kind + "_" + std::to_string(counter.next(record.kind)),
                                record.displayName, "Slave Devices\t" + kind + "\t" + record.displayName),
                  row);
    }
}

std::unique_ptr<Gizmol> SlaveDeviceFactory::create(const std::string& typeId) {
    CatalogRecord catalogRecord;
    const int row = findRow(typeId, &catalogRecord);
    DeviceManager& manager = DeviceManager::instance();
    // The row is read again from the table: it may have gone out of range or into use since the
    // records were made, and both cases answer null before any clock claim.
    if (row < 0 || row >= manager.slaveDeviceCount()) return nullptr;
    const MidiDeviceRecord record = manager.slaveDevice(row);
    if (!record.free) return nullptr;
    // The claim comes before the module is built, so a refused claim throws without making
    // anything.
    if (!manager.claimSlaveClock(row))
        throw InstantiationException(tr("Only one slave/audio device on the patchbay at the same time"));
    // makeDevice is virtual, and a null from it gives the just-claimed role back below.
    std::unique_ptr<Gizmol> module = makeDevice(typeId, row, record);
    if (!module) {
        manager.slaveDeviceReleased(row);  // no module holds the role just claimed
        return nullptr;
    }
    // The module takes the record's display name, which is the row's name when the factory was
    // made.
    module->setName(catalogRecord.displayName);
    return module;
}

std::unique_ptr<Gizmol> SlaveDeviceFactory::makeDevice(const std::string& typeId, int row,
                                                       const MidiDeviceRecord& record) {
    return std::make_unique<SlaveDevice>(typeId, row, record.hasInput, record.hasOutput, record.kind, true);
}

}  // namespace sarnox
