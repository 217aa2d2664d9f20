// The controller value scaler: maps the values of control changes into a range.
#pragma once

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MIDICCValueScaler": "Lowest Value" (0) and "Highest Value"
/// (127). Every event passes; a control change's value v leaves as
/// |hi - lo| * v / 127 + min(lo, hi), rounded, so the range always runs upward
/// from the smaller limit to the larger; the result is held to 0 to 127.
class MIDICCValueScaler : public MidiStreamGizmol {
public:
    enum ParameterId { LowestParameter = 0, HighestParameter = 1 };

    /// Type id, name prefix, channels, the two limits. GUI thread; takes no lock.
    MIDICCValueScaler();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
