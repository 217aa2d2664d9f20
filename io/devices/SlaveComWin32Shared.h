// SlaveComWin32Shared, the slave link over the companion library's shared memory and two shared semaphores.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "io/devices/SlaveCom.h"
#include "io/devices/SlaveShareLayout.h"

namespace sarnox {

class SlaveDevice;
struct SharedSemaphore;

/// The shared-memory link of a slave device. Made with the device: loads
/// libGizmolShare.so from the base directory and checks its three lookups and
/// its markers (a library another link of this process holds was checked by
/// that link: its markers are long overwritten by audio). Started: the link's
/// thread waits for the host's semaphore ("hostSection16", 100 ms at a time),
/// copies the host's block in, runs one 256-frame exchange through
/// SlaveDevice::slaveCallback on its own copies, copies the answer out and
/// releases "gizmolSection16" once per host release. The thread logs only
/// changes of its state, through ProcessingLog.
///
/// The host may shrink the shared areas at any time: every touch of them is
/// guarded, and a link that finds them broken stops answering and reports the
/// broken host through the device callbacks' error latch (processing stops and
/// the user is told, on the GUI thread).
class SlaveComWin32Shared : public SlaveCom {
public:
    /// What became of loading the library.
    enum class LibraryState { Missing, Wrong, Ready };

    /// Loads and checks the library (a missing one is logged and shown once in
    /// the "DLL not found!!!" box; a wrong one is logged and unloaded).
    /// GUI thread; takes no lock.
    explicit SlaveComWin32Shared(SlaveDevice* device);

    /// Stops the thread when it runs and unloads the library. GUI thread.
    ~SlaveComWin32Shared() override;

    /// False, starting nothing, without a ready library, when the areas are no
    /// longer whole, when the answer semaphore holds more than one answer (another
    /// program made it) or when the semaphores or the thread cannot be made. Clears
    /// key word 1, empties the output area and asks real-time priority for the
    /// thread (going on without it when refused). True when already started.
    /// GUI thread; takes no lock.
    bool start() override;

    /// See SlaveCom::stop. Called on the link's own thread it only asks the thread
    /// to end. GUI thread.
    bool stop() override;

    /// Whether the library is loaded and its markers held. GUI thread; takes no lock.
    LibraryState libraryState() const { return libraryState_; }
    /// The thread runs. Any thread; lock-free.
    bool running() const { return running_.load(std::memory_order_acquire); }
    /// Host blocks answered since the last start. Any thread; lock-free.
    long exchanges() const { return exchanges_.load(std::memory_order_acquire); }

    /// What the box says when the host broke the shared areas under a running link.
    static constexpr const char* brokenHostText =
        "The host program broke the link: its shared memory is no longer whole.";

private:
    void loadLibrary();
    void unloadLibrary();
    void closeSemaphores();
    void threadMain();
    /// Reads every page of the three areas: false when the host shrank one.
    bool areasWhole();
    /// Logs and reports a host that broke the areas. Link thread only; does not allocate.
    void reportBrokenHost();

    SlaveDevice* device_;
    void* library_ = nullptr;
    float* (*getInput_)() = nullptr;
    float* (*getOutput_)() = nullptr;
    std::int32_t* (*getKeys_)() = nullptr;
    float* input_ = nullptr;
    float* output_ = nullptr;
    std::int32_t* keys_ = nullptr;
    LibraryState libraryState_ = LibraryState::Missing;

    SharedSemaphore* linkSemaphore_ = nullptr;
    SharedSemaphore* hostSemaphore_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::atomic<long> exchanges_{0};
    /// The device's naming prefix, copied for the thread's log.
    char devicePrefix_[64] = {};
    /// The exchange runs on these copies of the areas, so that only the guarded
    /// copies touch memory the host can take away.
    float hostInput_[SlaveShareLayout::channels * SlaveShareLayout::frames] = {};
    float hostOutput_[SlaveShareLayout::channels * SlaveShareLayout::frames] = {};
    float* inputChannels_[SlaveShareLayout::channels] = {};
    float* outputChannels_[SlaveShareLayout::channels] = {};
};

}  // namespace sarnox
