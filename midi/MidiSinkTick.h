// The clock-tick routine shared by the MIDI sink modules (modules with MIDI inputs that nothing pulls).
#pragma once

#include <cstdint>

#include "engine/Gizmol.h"

namespace sarnox {

/// One block of a MIDI sink, run from its clock tick: empties its MIDI outputs
/// and inputs, pulls every MIDI input for timeSamples (the linked producers'
/// events, sorted by offset), runs its MIDI processing, and empties the inputs
/// again so that nothing is kept to the next block.
/// Processing thread only; does not allocate.
inline void runMidiSinkTick(Gizmol& module, std::int64_t timeSamples) {
    module.clearMidiOutputs();
    module.clearMidiInputs();
    module.pullMidiInputs(0, timeSamples);
    module.processMidi(module.getMidiInputs(), module.getMidiOutputs());
    module.clearMidiInputs();
}

}  // namespace sarnox
