// The note-velocity-to-parameters module: one parameter per note holding that note's velocity.
#pragma once

#include <string>

#include "midi/MIDICCSource.h"
#include "midi/MidiNoteSink.h"

namespace sarnox {

/// "com.sarnox.MIDINoteVelocityToParams": one MIDI input, no outputs, the
/// generic editor. Parameter 0 is "Reset to 0 on Note Off Message"; note n has
/// parameter n + 1 ("Note_060 C5"), set to velocity / 127 by each note-on (any
/// channel) and, with the reset switch on, to 0 by its note-off. MIDI learn
/// records the note of a block whose first event is a note-on. No controller
/// parameters. It works in the engine clock's tick.
class MIDINoteVelocityToParams : public MidiNoteSink<MIDICCSource> {
public:
    enum ParameterId { ResetParameter = 0, FirstNoteParameter = 1 };
    /// Notes 0 to 127.
    static constexpr int kNoteCount = 128;

    /// "Note_" + the note in three digits + " " + its name ("Note_060 C5").
    /// Any thread; lock-free (reads a table built at start-up).
    static std::string noteParameterName(int note);

    /// Type id, name prefix "MIDI Note Velocity To Params", one MIDI input, the
    /// reset switch and the note parameters from id 1. GUI thread; takes the engine lock.
    MIDINoteVelocityToParams();

    /// Leaves the clock's listeners. GUI thread; takes the engine lock.
    ~MIDINoteVelocityToParams() override;

    /// Stores the id offset and creates the 128 note parameters, note n under
    /// id offset + n: value 0, range 0 to 1, step 0.1, precision 0, no control,
    /// linkable, not saved in layouts. Called once, from the constructor.
    /// GUI thread; takes the engine lock.
    virtual void createNoteParameters(int idOffset);

    /// Applies the note messages of MIDI input 0. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
};

}  // namespace sarnox
