// The channel filter: passes the events of the channels switched on.
#pragma once

#include "midi/MidiToggleFilter.h"

namespace sarnox {

/// "com.sarnox.MidiChannelFilter": "Channel 1" ... "Channel 16" (ids 0 to
/// 15), all on at first. An event passes when the toggle of the low nibble of
/// its status is on; system messages are judged the same way (the clock 0xF8
/// by "Channel 9").
class MidiChannelFilter : public MidiToggleFilter<16> {
public:
    /// Type id, name prefix, channels, the sixteen toggles. GUI thread; takes no lock.
    MidiChannelFilter();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
