// MidiStreamGizmol, the base of the MIDI-to-MIDI modules: one MIDI input, one MIDI output, the generic editor.
#pragma once

#include <string>

#include "engine/Gizmol.h"
#include "engine/MidiEvent.h"

namespace sarnox {

/// A module that walks the events of MIDI input 0 in order and appends the
/// ones it keeps, rewritten by its rule, to MIDI output 0. Subclasses set the
/// type id, name prefix and parameters and implement filterEvents.
class MidiStreamGizmol : public Gizmol {
public:
    /// Allocates the channels and applies every parameter (id -1).
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Runs filterEvents from input 0 to output 0 (nothing without them).
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

protected:
    /// Type id, name prefix, one MIDI input and one MIDI output, the generic
    /// editor. GUI thread; takes no lock.
    MidiStreamGizmol(const std::string& typeId, const std::string& prefix);

    /// The module's rule: appends what passes of `in` to `out` (pushMidiEvent).
    /// Processing thread only; does not allocate.
    virtual void filterEvents(const MidiEventList& in, MidiEventList& out) = 0;

    /// Parameter id read as an integer (rounded), or `fallback` without it.
    /// Any thread; lock-free.
    int intParameter(int id, int fallback = 0) const;
    /// Parameter id read as a float, or `fallback`. Any thread; lock-free.
    float floatParameter(int id, float fallback = 0.0f) const;
    /// Parameter id read as a boolean, or false. Any thread; lock-free.
    bool boolParameter(int id) const;
};

}  // namespace sarnox
