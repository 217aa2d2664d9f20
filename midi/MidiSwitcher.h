// The MIDI switcher: routes one MIDI input to the active one of sixteen outputs.
#pragma once

#include "engine/SwitchingGizmol.h"

namespace sarnox {

/// "com.sarnox.MIDISwitcher": one MIDI input, sixteen MIDI outputs, the
/// switcher's parameters (SwitchingGizmol). Every event goes to the active
/// output, except a program change to 0 to 15: it puts "all notes off"
/// (controller 123) and "all sound off" (controller 120) at offset 0 on the
/// active output and selects the output of its number, so the events after it
/// in the block already go there.
class MidiSwitcher : public SwitchingGizmol {
public:
    /// Type id, name prefix, channels, the switcher's parameters.
    /// GUI thread; takes the engine lock.
    MidiSwitcher();

    /// Allocates the channels, goes back to output 0 and applies the
    /// parameters (which selects "Active Output"). GUI thread; takes the engine lock.
    bool init() override;

    /// Routes the events of MIDI input 0. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
};

}  // namespace sarnox
