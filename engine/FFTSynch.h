// The FFT hop clock of the spectral modules.
#pragma once

#include <cstdint>

#include "engine/BroadcastList.h"
#include "engine/ClockListener.h"
#include "engine/FFTSynchListener.h"
#include "engine/Singleton.h"

namespace sarnox {

/// Counts clock ticks and tells every spectral module once per FFT hop that a
/// frame is due. One instance, made on first use (the first spectral module's
/// constructor); it listens to the device manager's clock from then on, so every
/// spectral module shares one hop phase. The counter runs only while the clock
/// ticks and is never reset by start or stop.
///
/// The listener list is changed only under the engine lock; the hop broadcast
/// runs inside the block, which holds it.
class FFTSynch : public ClockListener, public Singleton<FFTSynch> {
public:
    /// The instance, made on first use with the engine lock taken before the
    /// singleton's creation lock: its constructor registers with the clock
    /// under the engine lock, and callers that hold the engine lock reach
    /// here too, so the two are always taken in that order. Any thread once
    /// made (lock-free then); the first call on the GUI thread.
    static FFTSynch& instance();

    /// Deletes the instance, in the same lock order. GUI thread; no block may be running.
    static void release();

    /// Blocks per hop for these settings: ceil(fftSize / overlap / blockSize), at least 1.
    /// Any thread; lock-free.
    static int hopTicksFor(int fftSize, int overlap, int blockSize);

    /// Blocks per hop under the settings in use when the instance was made.
    /// Any thread; lock-free.
    int hopTicks() const { return hopTicks_; }

    /// Appends a listener; null is ignored. Spectral modules call it in their constructor.
    /// GUI thread; takes the engine lock.
    void addListener(FFTSynchListener* listener);

    /// addListener for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    void addListenerLocked(FFTSynchListener* listener);

    /// Removes the first entry equal to the listener; false for null or when none matches.
    /// Spectral modules call it in their destructor.
    /// GUI thread; takes the engine lock.
    bool removeListener(FFTSynchListener* listener);

    /// removeListener for a caller that holds the engine lock (a listener may remove
    /// itself inside its fftHop). GUI thread; caller holds the engine lock.
    bool removeListenerLocked(FFTSynchListener* listener);

    /// Counts one block; on the hopTicks-th calls fftHop(timeSamples) on every
    /// listener in order (dropping empty entries) and starts counting again.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Number of entries in the listener list (empty ones not yet dropped included).
    /// GUI thread; caller holds the engine lock.
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    friend class Singleton<FFTSynch>;

    /// Reads the hop length from the global settings and registers with the clock.
    FFTSynch();
    /// Leaves the clock when it still exists.
    ~FFTSynch() override;

    BroadcastList<FFTSynchListener> listeners_;
    int tickCounter_ = 0;  // processing thread, under the engine lock
    int hopTicks_ = 1;
};

}  // namespace sarnox
