// The frame-due flag of a spectral module, set once per FFT hop by the hop clock.
#pragma once

#include <cstdint>

#include "engine/FFTSynch.h"
#include "engine/FFTSynchListener.h"

namespace sarnox {

/// A spectral module's membership of the FFT hop clock and its frame-due flag,
/// which every hop sets and the module clears when it has made or consumed
/// its frame.
///
/// The hop clock calls fftHop on the processing thread through the object's
/// virtual table, so the module must be complete while it is listed: the most
/// derived class calls joinHopClock() as the last step of its constructor and
/// leaveHopClock() as the first step of its destructor (base constructors and
/// destructors rewrite the virtual table pointer while they run). Such a class
/// is final for the same reason.
///
/// A module whose values must not change between the frames of one hop
/// overrides fftHop, takes its pending values there, and calls this fftHop.
class SpectralHopListener : public FFTSynchListener {
public:
    SpectralHopListener() = default;
    /// Leaves the hop clock if the module did not (a fault of the module class).
    ~SpectralHopListener() override { leaveHopClock(); }

    SpectralHopListener(const SpectralHopListener&) = delete;
    SpectralHopListener& operator=(const SpectralHopListener&) = delete;

    /// Sets the frame-due flag. Processing thread only; does not allocate.
    void fftHop(std::int64_t) override { frameDue_ = true; }

    /// Whether a hop came since the flag was last cleared. Processing thread only; does not allocate.
    bool isFrameDue() const { return frameDue_; }

protected:
    /// Joins the hop clock (made on first use). GUI thread; takes the engine lock.
    void joinHopClock() {
        FFTSynch::instance().addListener(this);
        joined_ = true;
    }
    /// Leaves the hop clock; nothing when not joined or the clock is gone.
    /// GUI thread; takes the engine lock.
    void leaveHopClock() {
        if (!joined_) return;
        joined_ = false;
        if (FFTSynch* synch = FFTSynch::existingInstance()) synch->removeListener(this);
    }

    bool frameDue_ = false;  // processing thread

private:
    bool joined_ = false;  // GUI thread
};

}  // namespace sarnox
