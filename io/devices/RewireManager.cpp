// The mixer host: library open and close, device listing, idling.
#include "io/devices/RewireManager.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/GuiIdleGenerator.h"
#include "engine/StaticDSP.h"
#include "io/devices/MixerIdleDrive.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// A peer's record made safe to read: text fields end within their arrays,
/// the channel count lies in 0..256.
void sanitize(mixer::DeviceInfo& info) {
    // Writing a terminator into the last byte keeps every later C-string read of these fields,
    // such as the log lines and slot names in listDevices, inside the array even when the peer
    // filled it completely.
    info.name[mixer::kDeviceNameSize - 1] = '\0';
    for (auto& channelName : info.channelNames) channelName[mixer::kNameSize - 1] = '\0';
    if (info.channelCount < 0) info.channelCount = 0;
    // A count outside the range would index past channelNames and the modules' fixed per-channel
    // tables, so it is pinned to the nearest bound.
    if (info.channelCount > mixer::kMaxChannels) info.channelCount = mixer::kMaxChannels;
    if (info.maxEventOutputBufferSize < 0) info.maxEventOutputBufferSize = 0;
}

}  // namespace

// Every slot index below kSlotCount is used directly by takeDevice, releaseDevice and setModule,
// so the vector is sized once here and never resized.
RewireManager::RewireManager() : slots_(kSlotCount) {}

RewireManager::~RewireManager() {
    // Only a registration made by start is undone; existingInstance may give null, and then
    // nothing is removed.
    if (listening_) {
        if (GuiIdleGenerator* idle = GuiIdleGenerator::existingInstance()) idle->removeListener(this);
    }
    if (opened_) library_.close();
}

void RewireManager::start() {
    // Only the first call does anything, so a failed start is not retried.
    if (!firstStart_) return;
    firstStart_ = false;
    opened_ = false;
    infos_.clear();
    deviceCount_ = 0;
    // The listener is registered before opening and stays registered on failure; onGuiIdle then
    // returns at once because opened_ is false.
    GuiIdleGenerator::instance().addListener(this);
    listening_ = true;
    logLine("Starting ReWire!");
    try {
        if (!openSubsystem()) throw std::runtime_error("open");
        if (!listDevices()) {
            // A listing failure happens after a successful open, so the library is closed through
            // the normal exit rounds before the catch block resets the slots and unloads it.
            shutdown();
            throw std::runtime_error("listing");
        }
    } catch (const std::exception&) {
        logLine("MixerStartup failed!");
        opened_ = false;
        deviceCount_ = 0;
        infos_.clear();
        for (Slot& slot : slots_) slot = Slot{};
        library_.unload();
    }
}

bool RewireManager::openSubsystem() {
    // Without a library file there is nothing to tell the user: no mixer
    // library ships for this system, so this is the usual case.
    if (!MixerLibrary::present(libraryFolder_)) {
        logLine("No ReWire library found; running without ReWire devices.");
        return false;
    }
    std::int32_t result = library_.load(libraryFolder_);
    if (result == mixer::kResultOk) {
        mixer::OpenInfo info;
        // Zeroing first leaves every field not set below at 0; the size fields tell the library
        // which layout of the record it was given.
        std::memset(&info, 0, sizeof info);
        info.size = sizeof info;
        info.audioInfo.size = sizeof info.audioInfo;
        info.audioInfo.sampleRate = StaticDSP::sampleRate;
        info.audioInfo.maxBufferSize = StaticDSP::bufferSize;
        result = library_.open(mixer::kHostVersion, &info);
    } else {
        logLine("ReWire library not usable: " + library_.errorText());
    }
    if (result == mixer::kResultOk) {
        opened_ = true;
        return true;
    }
    // A failed load also reaches this point with the load's result, so it gets an error box unless
    // that result is kResultMixerRunning.
    if (result == mixer::kResultMixerRunning) {
        const std::string text = tr("Another ReWire Mixer application is already running");
        logLine(text);
        UserNotifier::error(tr("ReWire Error"), text);
        return false;
    }
    char text[128];
    std::snprintf(text, sizeof text, tr("Unable to open ReWire subsystem, error: %d").c_str(), static_cast<int>(result));
    logLine(text);
    UserNotifier::error(tr("ReWire Error"), text);
    return false;
}

bool RewireManager::listDevices() {
    std::int32_t count = 0;
    if (library_.deviceCount(&count) != mixer::kResultOk) return false;
    // Slots, records and listing stop at 256 devices, whatever the library says.
    if (count < 0) count = 0;
    if (count > kSlotCount) count = kSlotCount;
    deviceCount_ = count;
    logLine("Enumeration ReWire Devices:");
    if (count > 0) {
        infos_.clear();
        for (int i = 0; i < count; ++i) {
            std::int32_t now = 0;
            // The count is asked again for each index because devices can go away during the
            // listing; a shrunken list stops the loop instead of asking for a missing index.
            if (library_.deviceCount(&now) != mixer::kResultOk || i >= now) break;
            auto info = std::make_unique<mixer::DeviceInfo>();
            std::memset(info.get(), 0, sizeof *info);
            info->size = sizeof *info;
            if (library_.deviceInfo(i, info.get()) != mixer::kResultOk) {
                logLine("Failed to get information about ReWire device!");
                // The records read so far stay in infos_; start's shutdown clears them.
                return false;
            }
            sanitize(*info);
            infos_.push_back(std::move(info));
        }
        // A device that went away during the listing gets no slot.
        deviceCount_ = static_cast<int>(infos_.size());
    }
    // With a count of 0 nothing is logged, and slots from an earlier listing keep their state.
    for (int j = 0; j < deviceCount_; ++j) {
        const mixer::DeviceInfo& info = *infos_[static_cast<std::size_t>(j)];
        logLine(std::string(79, '-'));
        logLine(std::string("Name  :") + info.name);
        logLine("Channels:" + std::to_string(info.channelCount));
        logLine("Using ReWire Version:" + std::to_string(info.version));
        Slot& slot = slots_[static_cast<std::size_t>(j)];
        slot.name = info.name;
        slot.present = true;
        slot.available = true;
        slot.module = nullptr;
    }
    return true;
}

void RewireManager::stop() {
    shutdown();
    if (listening_) {
        GuiIdleGenerator::instance().removeListener(this);
        listening_ = false;
    }
}

void RewireManager::waitPass() {
    // The idles let the library and each device's idleDrive make progress between close checks,
    // and the sleep gives connected applications time to quit.
    for (int i = 0; i < kIdlesPerPass; ++i) {
        onGuiIdle();
        std::this_thread::sleep_for(exitSleep_);
    }
}

void RewireManager::shutdown() {
    if (!opened_) return;
    bool closing = false;
    // Each round runs up to two wait passes, leaving early once the library reports closing is
    // allowed, and then asks canQuit, which shows an error box every time closing is refused;
    // after kMaxExitRounds refusals the library is closed regardless.
    for (int round = 0; round < kMaxExitRounds && !closing; ++round) {
        for (int pass = 0; pass < 2; ++pass) {
            waitPass();
            char ok = 0;
            if (library_.isCloseOk(&ok) == mixer::kResultOk && ok) break;
        }
        closing = canQuit();
    }
    if (!closing) logLine("ReWire did not allow closing; closing it anyway.");
    library_.close();
    infos_.clear();
    opened_ = false;
    library_.unload();
}

bool RewireManager::canQuit() {
    if (!opened_) return true;
    char ok = 0;
    // A failed query refuses closing without telling the user.
    if (library_.isCloseOk(&ok) != mixer::kResultOk) return false;
    if (!ok) {
        const std::string text = tr("Gizmol can't shutdown. Please quit any connected applications.");
        logLine(text);
        UserNotifier::error(tr("Gizmol ReWire Error"), text);
        return false;
    }
    return true;
}

void RewireManager::onGuiIdle() {
    if (!opened_) return;
    library_.idle();
    // Only the listed slots are idled, and a slot without a module is skipped.
    for (int i = 0; i < deviceCount_; ++i) {
        if (MixerIdleDrive* module = slots_[static_cast<std::size_t>(i)].module) module->idleDrive();
    }
}

void RewireManager::takeDevice(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    // The module pointer is untouched; setModule attaches it separately.
    slots_[static_cast<std::size_t>(slot)].available = false;
}

void RewireManager::releaseDevice(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    Slot& entry = slots_[static_cast<std::size_t>(slot)];
    // Clearing the pointer stops onGuiIdle from calling idleDrive on a module that is being
    // destroyed.
    entry.module = nullptr;
    entry.available = true;
}

void RewireManager::setModule(int slot, MixerIdleDrive* module) {
    if (slot < 0 || slot >= kSlotCount) return;
    slots_[static_cast<std::size_t>(slot)].module = module;
}

const mixer::DeviceInfo* RewireManager::deviceInfo(int slot) const {
    // The returned record stays owned by infos_ and is freed when shutdown or a failed start
    // clears the list.
    if (slot < 0 || slot >= deviceCount_ || static_cast<std::size_t>(slot) >= infos_.size()) return nullptr;
    return infos_[static_cast<std::size_t>(slot)].get();
}

}  // namespace sarnox
