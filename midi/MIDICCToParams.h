// The controller-to-parameters module: incoming control changes as 128 linkable parameters.
#pragma once

#include <cstdint>

#include "engine/ClockListener.h"
#include "midi/MIDICCSource.h"

namespace sarnox {

/// "com.sarnox.MIDICCToParams": one MIDI input, no outputs, no editor; the 128
/// controller parameters (ids 0 to 127). It gives control changes a place in
/// the parameter pool, for parameter links and MIDI learn. Nothing pulls it:
/// it pulls and processes its input in the engine clock's tick.
class MIDICCToParams : public MIDICCSource, public ClockListener {
public:
    /// Type id, name prefix "MIDI CC To Params", one MIDI input, GUI kind None,
    /// the controller parameters. GUI thread; takes the engine lock.
    MIDICCToParams();

    /// Leaves the clock's listeners. GUI thread; takes the engine lock.
    ~MIDICCToParams() override;

    /// Allocates the channel, applies the parameters, joins the clock's
    /// listeners (once). GUI thread; takes the engine lock.
    bool init() override;

    /// Pulls, processes and empties the MIDI input for the block at timeSamples.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// applyIncomingCCs on the events of the MIDI input. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

private:
    bool listening_ = false;  // joined the clock's listeners (GUI thread)
};

}  // namespace sarnox
