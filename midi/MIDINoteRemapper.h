// The note remapper: sends every note message to one note.
#pragma once

#include <atomic>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MIDINoteRemapper": parameter 0 "Remap To", a choice of the 128
/// note labels. Every note-on and note-off leaves with data 1 set to the
/// target note; other events pass unchanged.
class MIDINoteRemapper : public MidiStreamGizmol {
public:
    enum ParameterId { RemapToParameter = 0 };

    /// Type id, name prefix, channels, "Remap To". GUI thread; takes no lock.
    MIDINoteRemapper();

    /// Mirrors "Remap To" (held to 0 to 127) for -1 and 0.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;

private:
    std::atomic<int> target_{0};
};

}  // namespace sarnox
