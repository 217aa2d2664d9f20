// The controller filter: lets through only the control changes of the controllers switched on.
#pragma once

#include "midi/MidiToggleFilter.h"

namespace sarnox {

/// "com.sarnox.MIDICCFilter": parameters 0 to 127, one check box per
/// controller (" CC#  7 : Volume"), all off at first. A control change passes
/// when the toggle of its controller (data 1 & 0x7F) is on; every other
/// message is dropped.
class MIDICCFilter : public MidiToggleFilter<128> {
public:
    /// Type id, name prefix, channels, the 128 toggles. GUI thread; takes no lock.
    MIDICCFilter();

    /// Whether controller n passes. Any thread; lock-free.
    bool passes(int controller) const { return toggleOn(controller & 0x7F); }

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
