// What every device callback shares: the block-in-progress flag and the error latch with its report.
#pragma once

#include <atomic>

#include "engine/BlockDriver.h"

namespace sarnox {

class DeviceManager;

/// Process-wide state of the device callbacks (audio and slave devices).
///
/// Block in progress: set while a device callback runs a block; the patchbay
/// does not draw while it is set.
///
/// Error latch: the first failure in a callback latches; every later callback
/// returns at once until the next stream start clears it. The callback cannot
/// stop processing (that closes its own stream) nor open a box (that belongs to
/// the GUI thread), so a failure is only recorded there; the GUI thread then
/// carries out the stop and shows "Audio thread processing error!" once, from
/// its idle broadcast (or an explicit deliverPendingFailure()).
class DeviceCallbackState {
public:
    /// What kind of failure a callback caught.
    enum class FailureKind { Exception, Unknown };

    /// A device callback runs a block. Any thread; lock-free.
    static bool blockInProgress();
    /// Sets or clears the block-in-progress flag. Processing thread only; does not allocate.
    static void setBlockInProgress(bool inProgress);

    /// The error latch is set. Any thread; lock-free.
    static bool errorLatched();
    /// Clears the latch (a stream starts), unless a failure still waits for its
    /// delivery. GUI thread; takes no lock.
    static void clearErrorLatch();

    /// Records a failure caught in a callback: the first one while the latch is
    /// clear sets the latch and queues the stop request and the box (message is
    /// copied, cut to a fixed length; ignored for FailureKind::Unknown). Answers
    /// true for that first one. Processing thread only; does not allocate.
    static bool reportFailure(FailureKind kind, const char* message);

    /// When a failure is queued: stops processing through the installed handler,
    /// then shows the box titled "Audio thread processing error!". True when one
    /// was delivered. GUI thread; takes the engine lock (through the stop).
    static bool deliverPendingFailure();

    /// Installs what stopping processing means (the application also clears the
    /// outputs of the shown group); null restores the default, the device
    /// manager's stop. GUI thread; takes no lock.
    static void setStopProcessingHandler(void (*handler)());

    /// Opens a device callback. On the first callback of a stream start
    /// (firstCallback swapped to false) prepares the thread for the fault
    /// guard and logs firstCallbackText. Answers the device manager, with the
    /// block marked in progress, when a block may run: no error latched,
    /// processing running and blockFits (the device's own size check). Null
    /// otherwise, with the block not in progress; the caller then plays
    /// silence and returns. Processing thread only; does not allocate.
    static DeviceManager* enterCallback(std::atomic<bool>& firstCallback, const char* firstCallbackText,
                                        bool blockFits);

    /// Runs one block for a device callback inside the fault guard. A failure
    /// (exception or fault) is reported and logged, the engine lock the block
    /// still held is given back and the floating-point mode restored; the
    /// answer is then false and the caller silences what it plays.
    /// Processing thread only; does not allocate.
    static bool runGuardedBlock(DeviceManager& manager, BlockDriver& driver, BlockResult& result);

    /// Makes the GUI idle broadcast deliver queued failures (safe to call again).
    /// GUI thread; takes the engine lock.
    static void watchGuiIdle();
};

}  // namespace sarnox
