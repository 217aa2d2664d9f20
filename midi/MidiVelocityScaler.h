// The velocity scaler: rescales note-on velocities into a range, then attenuates them.
#pragma once

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MidiVelocityScaler": "Lowest Velocity" (0), "Highest Velocity"
/// (127) and "Master Attenuation" (1), read each block. A note-on's velocity
/// leaves as scaleVelocity gives it (1 to 127, never a note-off); note-offs
/// and other events pass unchanged.
class MidiVelocityScaler : public MidiStreamGizmol {
public:
    enum ParameterId { LowestParameter = 0, HighestParameter = 1, AttenuationParameter = 2 };

    /// Type id, name prefix, channels, the three parameters. GUI thread; takes no lock.
    MidiVelocityScaler();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
