// The controller remapper: moves every control change to one controller number.
#pragma once

#include <atomic>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MIDICCRemapper": parameter 0 "Remap To", a choice of the 128
/// controllers. Every event passes; a control change leaves with data 1 set to
/// the target controller, its value and channel unchanged.
class MIDICCRemapper : public MidiStreamGizmol {
public:
    enum ParameterId { RemapToParameter = 0 };

    /// Type id, name prefix, channels, "Remap To". GUI thread; takes no lock.
    MIDICCRemapper();

    /// Mirrors "Remap To" (held to 0 to 127) for -1 and 0.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// The target controller. Any thread; lock-free.
    int target() const { return target_.load(std::memory_order_relaxed); }

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;

private:
    std::atomic<int> target_{0};
};

}  // namespace sarnox
