// The audio switcher: one sample input routed to one of sixteen outputs, chosen by parameter or program change.
#pragma once

#include "engine/SwitchingGizmol.h"

namespace sarnox {

/// "com.sarnox.AudioSwitcher": copies its sample input to the active output
/// ("Output 1" ... "Output 16"); the other fifteen outputs keep the block they
/// last held (zeros until first written). The selection, its parameters and
/// the program changes on the MIDI input are SwitchingGizmol's.
class AudioSwitcher : public SwitchingGizmol {
public:
    /// Type id, name prefix, 1 sample and 1 MIDI input, 16 sample outputs, the
    /// switcher's parameters. GUI thread; takes the engine lock.
    AudioSwitcher();

    /// Allocates and names the channels, goes back to output 0 and applies the
    /// parameters (which selects "Active Output"). GUI thread; takes the engine lock.
    bool init() override;

    /// Copies the input block into the active output. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    /// Program changes 0 to 15, on any channel, select their output in event order.
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
};

}  // namespace sarnox
