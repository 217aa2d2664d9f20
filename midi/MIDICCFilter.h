// The controller filter: lets through only the control changes of the controllers switched on.
#pragma once

#include <array>
#include <atomic>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MIDICCFilter": parameters 0 to 127, one check box per
/// controller (" CC#  7 : Volume"), all off at first. A control change passes
/// when the toggle of its controller (data 1 & 0x7F) is on; every other
/// message is dropped.
class MIDICCFilter : public MidiStreamGizmol {
public:
    /// Type id, name prefix, channels, the 128 toggles. GUI thread; takes no lock.
    MIDICCFilter();

    /// Mirrors toggle id (all for -1). Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Whether controller n passes. Any thread; lock-free.
    bool passes(int controller) const {
        return enabled_[static_cast<std::size_t>(controller & 0x7F)].load(std::memory_order_relaxed);
    }

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;

private:
    std::array<std::atomic<bool>, 128> enabled_{};
};

}  // namespace sarnox
