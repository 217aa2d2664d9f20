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

    /// The device of the type's slot; null for an unknown type or a taken slot
    /// (for the host's slots: one whose module still exists). A module made
    /// marks its slot taken and, for the host's slots, takes the host's slot and
    /// is idled by the host.
    std::unique_ptr<Gizmol> create(const std::string& typeId) override;

    /// The slots as last read or marked.
    const std::vector<MixerDeviceSlot>& slots() const { return slots_; }

protected:
    /// Makes the module of a free slot: a RewireDevice for the host's device
    /// information of the slot (none without it).
    virtual std::unique_ptr<Gizmol> makeDevice(const std::string& typeId, int slot);

private:
    std::vector<MixerDeviceSlot> slots_;
    bool fromHost_ = false;  // the slots are the mixer host's
};

}  // namespace sarnox
