// RewireDeviceFactory: the devices of the mixer host's slots as module types.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "factory/DeviceFactory.h"

namespace sarnox {

/// One slot of the mixer host as the factory reads it.
struct MixerDeviceSlot {
    /// The device's name; its type id and display name.
    std::string deviceName;
    /// The slot holds a device.
    bool holdsDevice = false;
    /// A module already stands for the slot's device.
    bool taken = false;
};

/// One type per slot that holds a device: type id and display name = the
/// device's name, filed under "ReWire Devices\t<name>". Two devices of one name
/// give one entry, which stands for the later slot. GUI thread only.
class RewireDeviceFactory : public DeviceFactory {
public:
    /// The factory of the mixer host's listed slots (none while no host was made).
    RewireDeviceFactory();

    /// The factory of these slots.
    explicit RewireDeviceFactory(std::vector<MixerDeviceSlot> slots);

    /// The device of the type's slot; null for an unknown type, a taken slot, or
    /// while no mixer device module class is built in. A module made marks its
    /// slot taken.
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;

    /// The slots as last read or marked.
    const std::vector<MixerDeviceSlot>& slots() const { return slots_; }

protected:
    /// Makes the module of a free slot. None until the mixer device module exists.
    virtual std::unique_ptr<Gizmol> makeDevice(const std::string& typeId, int slot);

private:
    std::vector<MixerDeviceSlot> slots_;
};

}  // namespace sarnox
