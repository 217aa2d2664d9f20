// The mixer device factory: records per occupied mixer slot.
#include "factory/RewireDeviceFactory.h"

#include "engine/Gizmol.h"
#include "io/devices/RewireManager.h"

namespace sarnox {

namespace {

/// The mixer host's listed slots; none while no host was made.
std::vector<MixerDeviceSlot> hostSlots() {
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

RewireDeviceFactory::RewireDeviceFactory() : RewireDeviceFactory(hostSlots()) {}

RewireDeviceFactory::RewireDeviceFactory(std::vector<MixerDeviceSlot> slots) : slots_(std::move(slots)) {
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
    if (device.taken) return nullptr;
    std::unique_ptr<Gizmol> module = makeDevice(typeId, slot);
    if (module) device.taken = true;
    return module;
}

std::unique_ptr<Gizmol> RewireDeviceFactory::makeDevice(const std::string&, int) { return nullptr; }

}  // namespace sarnox
