// The audio device factory: records per listed audio row, and the clock-master rule on create.
#include "factory/AudioDeviceFactory.h"

#include "engine/DeviceManager.h"
#include "factory/InstantiationException.h"
#include "io/devices/AudioDevice.h"
#include "platform/Translation.h"

namespace sarnox {

// Walks every row of the device manager's audio table and registers a record only for rows that
// are free, usable and listed at this moment. Each record is stored with its table row index,
// which findRow later returns to create().
AudioDeviceFactory::AudioDeviceFactory() {
    DeviceManager& manager = DeviceManager::instance();
    KindCounter counter;
    const int rows = manager.audioDeviceCount();
    for (int row = 0; row < rows; ++row) {
        const AudioDeviceRecord record = manager.audioDevice(row);
        if (!record.free || !record.usable || !record.listed) continue;
        const std::string kind = kindWord(record.kind);
        // The number comes from counter.next, which is kept per kind, so output and duplex rows
        // each get their own sequence in table order.
        const std::string typeId = "Audio" + kind + "_" + std::to_string(counter.next(record.kind));
        addRecord(CatalogRecord(typeId, record.displayName,
                                "Audio Devices\t" + kind + "\t" + record.hostApiName + "\t" + record.displayName),
                  row);
    }
}

std::unique_ptr<Gizmol> AudioDeviceFactory::create(const std::string& typeId) {
    CatalogRecord catalogRecord;
    // findRow gives the table row stored with the record and fills catalogRecord. An unknown type
    // gives a negative row.
    const int row = findRow(typeId, &catalogRecord);
    DeviceManager& manager = DeviceManager::instance();
    // The row is checked against the table's current size, so a negative row or one the table no
    // longer has gives null before anything is claimed.
    if (row < 0 || row >= manager.audioDeviceCount()) return nullptr;
    const AudioDeviceRecord record = manager.audioDevice(row);
    if (!record.free) return nullptr;
    // The clock-master role is claimed before the module is built, so a refusal throws without any
    // module having been made.
    if (!manager.claimAudioClock(row))
        throw InstantiationException(tr("Only one audio device on the patchbay at the same time"));
    std::unique_ptr<Gizmol> module = makeDevice(typeId, row, record);
    if (!module) {
        manager.audioDeviceReleased(row);  // no module holds the role just claimed
        return nullptr;
    }
    // The module takes the row's display name from the catalog record, not a counted
    // "<prefix>_<n>" name.
    module->setName(catalogRecord.displayName);
    return module;
}

std::unique_ptr<Gizmol> AudioDeviceFactory::makeDevice(const std::string& typeId, int row,
                                                       const AudioDeviceRecord& record) {
    return std::make_unique<AudioDevice>(typeId, row, record.maxInputs, record.maxOutputs, record.kind, true);
}

}  // namespace sarnox
