// The device callbacks' shared flags, and the hand-over of a callback's failure to the GUI thread.
#include "io/devices/DeviceCallbackState.h"

#include <atomic>
#include <cstring>
#include <string>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Marks builds where the SSE control register can be read and written, so runGuardedBlock can save
// the floating-point mode before a block and put it back after a failure.
#define GIZMOL_DEVICE_CALLBACK_MXCSR 1
#endif

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/GuiIdleListener.h"
#include "engine/ProcessingLog.h"
#include "platform/FaultGuard.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

// Room for a reported message including its terminator: a longer text is cut to 511 characters.
constexpr std::size_t kMessageCapacity = 512;

std::atomic<bool> blockInProgressFlag{false};
// Set by the first reportFailure through a compare-exchange, so only one callback at a time ever
// writes pendingMessage; cleared only by clearErrorLatch when nothing is pending.
std::atomic<bool> errorLatch{false};
// Written by the one callback that set the latch, read once the pending flag is seen.
char pendingMessage[kMessageCapacity];
// Read relaxed: the release store of failurePending after it, paired with the acq_rel exchange in
// deliverPendingFailure, makes this and pendingMessage visible to the GUI thread.
std::atomic<DeviceCallbackState::FailureKind> pendingKind{DeviceCallbackState::FailureKind::Exception};
std::atomic<bool> failurePending{false};
// Null means stopping falls back to defaultStopProcessing.
std::atomic<void (*)()> stopHandler{nullptr};

void defaultStopProcessing() {
    if (DeviceManager* manager = DeviceManager::existingInstance()) manager->stop();
}

class FailureDelivery : public GuiIdleListener {
public:
    void onGuiIdle() override { DeviceCallbackState::deliverPendingFailure(); }
};

// One process-wide listener; watchGuiIdle registers it with the idle generator.
FailureDelivery delivery;

}  // namespace

bool DeviceCallbackState::blockInProgress() { return blockInProgressFlag.load(std::memory_order_acquire); }

void DeviceCallbackState::setBlockInProgress(bool inProgress) {
    blockInProgressFlag.store(inProgress, std::memory_order_release);
}

bool DeviceCallbackState::errorLatched() { return errorLatch.load(std::memory_order_acquire); }

void DeviceCallbackState::clearErrorLatch() {
    // A failure not yet delivered keeps the latch: its stop is about to come, and
    // its message must not be overwritten while the GUI thread reads it.
    if (failurePending.load(std::memory_order_acquire)) return;
    errorLatch.store(false, std::memory_order_release);
}

bool DeviceCallbackState::reportFailure(FailureKind kind, const char* message) {
    bool expected = false;
    if (!errorLatch.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return false;
    // An Unknown failure or a null message leaves the text empty; the Unknown case composes its
    // own text on delivery.
    pendingMessage[0] = '\0';
    if (kind == FailureKind::Exception && message) {
        std::strncpy(pendingMessage, message, kMessageCapacity - 1);
        pendingMessage[kMessageCapacity - 1] = '\0';
    }
    pendingKind.store(kind, std::memory_order_relaxed);
    failurePending.store(true, std::memory_order_release);
    return true;
}

bool DeviceCallbackState::deliverPendingFailure() {
    // The exchange lets only one caller deliver a failure, whether it comes from the idle
    // broadcast or an explicit call.
    if (!failurePending.exchange(false, std::memory_order_acq_rel)) return false;
    const std::string text =
        pendingKind.load(std::memory_order_relaxed) == FailureKind::Unknown
            ? std::string("Unknown exception. We strongly encorage you to save your work now and restart Gizmol.")
            : std::string(pendingMessage) + " We strongly encorage you to save your work now and restart Gizmol. ";
    void (*handler)() = stopHandler.load(std::memory_order_acquire);
    (handler ? handler : defaultStopProcessing)();
    UserNotifier::error(tr("Audio thread processing error!"), text);
    return true;
}

void DeviceCallbackState::setStopProcessingHandler(void (*handler)()) {
    stopHandler.store(handler, std::memory_order_release);
}

void DeviceCallbackState::watchGuiIdle() {
    GuiIdleGenerator& idle = GuiIdleGenerator::instance();
    // Removing first keeps a repeated call from registering the listener twice.
    idle.removeListener(&delivery);  // registered once, whichever generator instance it is
    idle.addListener(&delivery);
}

DeviceManager* DeviceCallbackState::enterCallback(std::atomic<bool>& firstCallback, const char* firstCallbackText,
                                                  bool blockFits) {
    // Relaxed is enough: only this callback thread swaps the flag to false, and a stream start
    // sets it back.
    if (firstCallback.exchange(false, std::memory_order_relaxed)) {
        // Once per stream start: a restarted stream may call from a new thread.
        FaultGuard::prepareThread();
        ProcessingLog::logText(firstCallbackText);
    }
    // A latched error skips the block without touching the in-progress flag, which stays clear.
    if (errorLatched()) return nullptr;
    setBlockInProgress(true);
    DeviceManager* manager = DeviceManager::existingInstance();
    // A callback arriving after the manager stopped or vanished is logged, and the flag set above
    // is cleared again before returning.
    if (!manager || !manager->running()) {
        ProcessingLog::logText("paDuplexCallback after stop!!!");
        setBlockInProgress(false);
        return nullptr;
    }
    // A block of the wrong size is skipped silently; the caller plays silence.
    if (!blockFits) {
        setBlockInProgress(false);
        return nullptr;
    }
    return manager;
}

bool DeviceCallbackState::runGuardedBlock(DeviceManager& manager, BlockDriver& driver, BlockResult& result) {
#ifdef GIZMOL_DEVICE_CALLBACK_MXCSR
    // Saved before the block, because a failure can leave the block with a changed rounding or
    // denormal mode.
    const unsigned int floatMode = _mm_getcsr();
#endif
    try {
        FaultGuard::run([&] { result = manager.runBlock(driver); });
        return true;
    } catch (const std::exception& error) {
        reportFailure(FailureKind::Exception, error.what());
        ProcessingLog::log("%s", error.what());
    } catch (...) {
        reportFailure(FailureKind::Unknown, nullptr);
        ProcessingLog::logText("Unknown exception in audio thread!!!");
    }
    // A processor fault jumped out of the block still holding its lock.
    if (EngineLock::isProcessingBlock()) EngineLock::instance().unlockAfterBlock();
#ifdef GIZMOL_DEVICE_CALLBACK_MXCSR
    // Restored only on the failure path; a block that finishes normally returns above without it.
    _mm_setcsr(floatMode);
#endif
    return false;
}

}  // namespace sarnox
