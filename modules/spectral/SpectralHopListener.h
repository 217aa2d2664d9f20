// The frame-due flag of a spectral module, set once per FFT hop by the hop clock.
#pragma once

#include <cstdint>

#include "engine/FFTSynch.h"
#include "engine/FFTSynchListener.h"

namespace sarnox {

/// A spectral module's membership of the FFT hop clock: added to FFTSynch
/// (made on first use) when constructed, removed when destroyed, and a
/// frame-due flag that every hop sets. The module clears the flag when it has
/// made or consumed its frame.
///
/// A module whose values must not change between the frames of one hop
/// overrides fftHop, takes its pending values there, and calls this fftHop.
class SpectralHopListener : public FFTSynchListener {
public:
    /// Joins the hop clock. GUI thread; takes the engine lock.
    SpectralHopListener() { FFTSynch::instance().addListener(this); }

    /// Leaves the hop clock. GUI thread; takes the engine lock.
    ~SpectralHopListener() override {
        if (FFTSynch* synch = FFTSynch::existingInstance()) synch->removeListener(this);
    }

    SpectralHopListener(const SpectralHopListener&) = delete;
    SpectralHopListener& operator=(const SpectralHopListener&) = delete;

    /// Sets the frame-due flag. Processing thread only; does not allocate.
    void fftHop(std::int64_t) override { frameDue_ = true; }

    /// Whether a hop came since the flag was last cleared. Processing thread only; does not allocate.
    bool isFrameDue() const { return frameDue_; }

protected:
    bool frameDue_ = false;  // processing thread
};

}  // namespace sarnox
