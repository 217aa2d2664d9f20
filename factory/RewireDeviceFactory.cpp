// The mixer device factory: records per occupied mixer slot.
#include "factory/RewireDeviceFactory.h"

#include "engine/Gizmol.h"
#include "io/devices/MixerIdleDrive.h"
#include "io/devices/RewireDevice.h"
#include "io/devices/RewireManager.h"

namespace sarnox {

namespace {

/// The mixer host's listed slots; none while no host was made.
std::vector<MixerDeviceSlot> hostSlots() {
    // Each host slot becomes one entry in host order, with taken set to the opposite of the host's
    // available flag.
    std::vector<MixerDeviceSlot> slots;
    const RewireManager* host = RewireManager::existingInstance();
    if (!host) return slots;
    for (int i = 0; i < host->deviceCount(); ++i) {
        const RewireManager::Slot& slot = host->slot(i);
        slots.push_back(MixerDeviceSlot{slot.name, slot.present, !slot.available});
    }
    return slots;
}

}  // namespace

// The delegated constructor adds the records first; fromHost_ is set afterwards, and it is what
// makes create consult the host.
RewireDeviceFactory::RewireDeviceFactory() : RewireDeviceFactory(hostSlots()) { fromHost_ = true; }

RewireDeviceFactory::RewireDeviceFactory(std::vector<MixerDeviceSlot> slots) : slots_(std::move(slots)) {
    // A record's row is the slot index; slots without a device get no record but keep their place,
    // so indexes still match the host's.
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        const MixerDeviceSlot& device = slots_[slot];
        if (!device.holdsDevice) continue;
        addRecord(CatalogRecord(device.deviceName, device.deviceName, "ReWire Devices\t" + device.deviceName),
                  static_cast<int>(slot));
    }
}

std::unique_ptr<Gizmol> RewireDeviceFactory::create(const std::string& typeId) {
    const int slot = findRow(typeId);
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
    MixerDeviceSlot& device = slots_[static_cast<std::size_t>(slot)];
    // The host knows whether the slot's module still exists; a module removed gives its slot back.
    RewireManager* host = fromHost_ ? RewireManager::existingInstance() : nullptr;
    // For the host's slots, taken is refreshed from the host on every call, so a slot whose module
    // was removed is free again; a slot past the host's current count keeps its last mark.
    if (host && slot < host->deviceCount()) device.taken = !host->slot(slot).available;
    if (device.taken) return nullptr;
    std::unique_ptr<Gizmol> module = makeDevice(typeId, slot);
    if (!module) return nullptr;
    // The slot is marked only after makeDevice succeeds, so a failed make leaves it free.
    device.taken = true;
    if (host && slot < host->deviceCount()) {
        host->takeDevice(slot);
        // The module is handed to the host through its MixerIdleDrive side; the cast gives null
        // for a module without one.
        host->setModule(slot, dynamic_cast<MixerIdleDrive*>(module.get()));
    }
    return module;
}

std::unique_ptr<Gizmol> RewireDeviceFactory::makeDevice(const std::string& typeId, int slot) {
    const RewireManager* host = RewireManager::existingInstance();
    const mixer::DeviceInfo* info = host ? host->deviceInfo(slot) : nullptr;
    // No host, or no device information for the slot, gives null, which create passes on.
    if (!info) return nullptr;
    return std::make_unique<RewireDevice>(typeId, slot, info);
}

}  // namespace sarnox
