// The note filter: drops the note messages of notes not switched on.
#pragma once

#include <array>
#include <atomic>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MidiNoteFilter": parameters 0 to 127, one check box per note
/// ("C5 Note: 60"), all off at first. A note-on or note-off passes when its
/// note's toggle is on; every other message passes.
class MidiNoteFilter : public MidiStreamGizmol {
public:
    /// Type id, name prefix, channels, the 128 toggles. GUI thread; takes no lock.
    MidiNoteFilter();

    /// Mirrors toggle id (all for -1). Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;

private:
    std::array<std::atomic<bool>, 128> enabled_{};
};

}  // namespace sarnox
