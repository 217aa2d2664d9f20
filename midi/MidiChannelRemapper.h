// The channel remapper: moves every channel message to one channel.
#pragma once

#include "midi/MidiRemapper.h"

namespace sarnox {

/// "com.sarnox.MidiChannelRemapper": parameter 0 "Remap To", a choice "1" ...
/// "16" (value = channel - 1). Every event passes; a channel message (status
/// 0x80 to 0xEF) leaves on the target channel, system messages (0xF0 to 0xFF)
/// carry no channel and leave unchanged.
class MidiChannelRemapper : public MidiRemapper {
public:
    /// Type id, name prefix, channels, "Remap To". GUI thread; takes no lock.
    MidiChannelRemapper();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
