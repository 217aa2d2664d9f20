// The channel remapper: moves every channel message to one channel.
#pragma once

#include <atomic>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MidiChannelRemapper": parameter 0 "Remap To", a choice "1" ...
/// "16" (value = channel - 1). Every event passes; a channel message (status
/// 0x80 to 0xEF) leaves on the target channel, system messages (0xF0 to 0xFF)
/// carry no channel and leave unchanged.
class MidiChannelRemapper : public MidiStreamGizmol {
public:
    enum ParameterId { RemapToParameter = 0 };

    /// Type id, name prefix, channels, "Remap To". GUI thread; takes no lock.
    MidiChannelRemapper();

    /// Mirrors "Remap To" (held to 0 to 15) for -1 and 0.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;

private:
    std::atomic<int> target_{0};
};

}  // namespace sarnox
