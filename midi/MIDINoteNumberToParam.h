// The note-number-to-parameter module: the last note played as a value from 0 to 1.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.MIDINoteNumberToParam": one MIDI input, no outputs, the generic
/// editor. Each note-on (any channel) sets "Value" to note / 127 and passes it
/// on through the parameter's links; with "Reset to 0 when no note on", each
/// note-off sets it to 0 (also while other notes are still held). Other
/// messages change nothing. It works in the engine clock's tick.
class MIDINoteNumberToParam : public ClockListener, public Gizmol {
public:
    enum ParameterId { ResetParameter = 0, ValueParameter = 1 };

    /// Type id, name prefix "MIDI Note Number To Param", one MIDI input, the
    /// two parameters ("Value" is not saved). GUI thread; takes the engine lock.
    MIDINoteNumberToParam();

    /// Leaves the clock's listeners. GUI thread; takes the engine lock.
    ~MIDINoteNumberToParam() override;

    /// Allocates the channel, applies the parameters, joins the clock's
    /// listeners (once). GUI thread; takes the engine lock.
    bool init() override;

    /// Takes the reset switch. Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Pulls, processes and empties the MIDI input for the block at timeSamples.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Applies the notes of MIDI input 0. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Whether note-offs reset the value. Any thread; lock-free.
    bool resetsOnNoteOff() const { return reset_.load(std::memory_order_relaxed); }

private:
    void setValue(float value);

    std::atomic<bool> reset_{false};
    bool listening_ = false;  // joined the clock's listeners (GUI thread)
};

}  // namespace sarnox
