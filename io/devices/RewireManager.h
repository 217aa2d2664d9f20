// RewireManager: the program as host of the loadable mixer library and its connected devices.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/GuiIdleListener.h"
#include "engine/Singleton.h"
#include "platform/MixerLibrary.h"

namespace sarnox {

class MixerIdleDrive;

/// Opens the mixer library with the global sample rate and block size, lists
/// its devices into 256 slots, idles the library and the placed device modules
/// at every GUI idle, and at exit waits (bounded) until the library lets go.
/// GUI thread only.
class RewireManager : public Singleton<RewireManager>, public GuiIdleListener {
public:
    static constexpr int kSlotCount = mixer::kMaxDevices;
    /// Idle rounds per waiting pass at exit, and the sleep after each.
    static constexpr int kIdlesPerPass = 30;
    /// Rounds of (two passes, then the close question) before the exit gives up.
    static constexpr int kMaxExitRounds = 5;

    struct Slot {
        std::string name;
        bool present = false;
        bool available = false;
        MixerIdleDrive* module = nullptr;
    };

    ~RewireManager() override;

    /// The folder the library is looked for in (the program's base folder);
    /// set before start(). GUI thread.
    void setLibraryFolder(const std::string& folder) { libraryFolder_ = folder; }

    /// The sleep after each idle round while waiting at exit (100 ms; tests shorten it).
    void setExitSleep(std::chrono::milliseconds sleep) { exitSleep_ = sleep; }

    /// On the first call only: joins the GUI idle listeners, opens the library
    /// and lists its devices. A missing library is logged only; any other
    /// failure shows its box and leaves the host closed with no devices.
    void start();

    /// At exit: shutdown(), then leaves the GUI idle listeners.
    void stop();

    /// Waits (bounded) until the library allows closing, then closes it.
    void shutdown();

    /// True when closed or the library allows closing; a refusal shows the
    /// "Gizmol ReWire Error" box.
    bool canQuit();

    void onGuiIdle() override;

    void takeDevice(int slot);
    void releaseDevice(int slot);
    /// Records the module placed for a slot (the factory, after creating it).
    void setModule(int slot, MixerIdleDrive* module);

    bool opened() const { return opened_; }
    int deviceCount() const { return deviceCount_; }
    const Slot& slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }
    /// The device's information record, or null for a slot without a device.
    const mixer::DeviceInfo* deviceInfo(int slot) const;
    /// The loaded library (device modules call it).
    const MixerLibrary& library() const { return library_; }

private:
    friend class Singleton<RewireManager>;
    RewireManager();

    bool openSubsystem();
    bool listDevices();
    void waitPass();

    MixerLibrary library_;
    std::string libraryFolder_;
    std::chrono::milliseconds exitSleep_{100};
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<mixer::DeviceInfo>> infos_;
    int deviceCount_ = 0;
    bool opened_ = false;
    bool firstStart_ = true;
    bool listening_ = false;
};

}  // namespace sarnox
