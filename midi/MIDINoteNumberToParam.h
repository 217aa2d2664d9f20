// The note-number-to-parameter module: the last note played as a value from 0 to 1.
#pragma once

#include "engine/Gizmol.h"
#include "midi/MidiNoteSink.h"

namespace sarnox {

/// "com.sarnox.MIDINoteNumberToParam": one MIDI input, no outputs, the generic
/// editor. Each note-on (any channel) sets "Value" to note / 127 and passes it
/// on through the parameter's links; with "Reset to 0 when no note on", each
/// note-off sets it to 0 (also while other notes are still held). Other
/// messages change nothing. It works in the engine clock's tick.
class MIDINoteNumberToParam : public MidiNoteSink<Gizmol> {
public:
    enum ParameterId { ResetParameter = 0, ValueParameter = 1 };

    /// Type id, name prefix "MIDI Note Number To Param", one MIDI input, the
    /// two parameters ("Value" is not saved). GUI thread; takes the engine lock.
    MIDINoteNumberToParam();

    /// Leaves the clock's listeners. GUI thread; takes the engine lock.
    ~MIDINoteNumberToParam() override;

    /// Applies the notes of MIDI input 0. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;

private:
    void setValue(float value);
};

}  // namespace sarnox
