// SwitchingGizmol, the base of the switchers: one active output among sixteen, published as processing modes.
#pragma once

#include <atomic>

#include "engine/Gizmol.h"
#include "engine/MidiEvent.h"

namespace sarnox {

/// The selection shared by the audio switcher and the MIDI switcher.
///
/// Parameter 0, "Active Output" (a choice "Output 1" ... "Output 16"), picks
/// the active output; parameters 1 to 16, "Processing Mode Output 1" ...
/// "Processing Mode Output 16", publish one processing mode per output (0
/// process for the active output, 1 mute for the others), so that parameter
/// links carry them to the processing-mode parameters (id -2) of the modules
/// behind the outputs. Setting one of them to 0 from outside selects its
/// output; a program change on the MIDI input selects the output of its
/// number. Neither of the two changes "Active Output".
///
/// Whatever sets it, the active output is held to the sixteen outputs: an
/// "Active Output" outside 0 to 15 (from a layout, a setter or a link
/// position outside 0 to 1) selects the nearer end, a program change above 15
/// is ignored.
///
/// Threads: a selection runs under the engine lock, taken on the GUI thread
/// and already held by a block on the processing thread, so selections from
/// the two threads never interleave: exactly one output is left processing.
class SwitchingGizmol : public Gizmol {
public:
    static constexpr int outputCount = 16;
    enum ParameterId { ActiveOutputParameter = 0, FirstModeParameter = 1 };

    /// The parameter "Active Output" and the sixteen processing-mode parameters.
    /// GUI thread; takes the engine lock.
    SwitchingGizmol();

    /// The parameter that publishes output k's processing mode (k from 0). Any thread; lock-free.
    static int modeParameterId(int output) { return FirstModeParameter + output; }

    /// Makes output k (held to 0 to 15) the one that processes: sets every
    /// other output's mode parameter to 1 (mute) and notifies it, then output
    /// k's to 0 (process) and notifies it; the notifications of its own mode
    /// parameters select nothing meanwhile. It does not change the active
    /// output or "Active Output". Caller holds the engine lock (a block, or
    /// the GUI thread). Processing thread only; does not allocate (the GUI thread calls it too).
    virtual void selectOutput(int output);

    /// After the base: for -1 or 0 the active output becomes "Active Output"
    /// (as an integer, held to 0 to 15) and is selected; for 1 to 16, when the
    /// parameter now reads 0, outputs id - 1 becomes active and is selected.
    /// Processing thread only; does not allocate (on the GUI thread it takes the engine lock).
    void parameterChanged(int id) override;

    /// The active output (0 to 15). Any thread; lock-free.
    int getActiveOutput() const { return active_.load(std::memory_order_relaxed); }

protected:
    /// Back to output 0 before the parameters are applied (init).
    /// GUI thread; takes the engine lock.
    void resetSelection();

    /// A program change (status 0xC0 to 0xCF, any channel) whose number lies
    /// in 0 to 15 makes that output active and selects it; true when it did.
    /// Processing thread only; does not allocate.
    bool selectByProgramChange(const MidiEvent& event);

private:
    // The active output becomes `output` and is selected. Caller holds the engine lock.
    void activate(int output);

    std::atomic<int> active_{0};
    bool selecting_ = false;  // set while selectOutput rewrites the mode parameters; under the engine lock
};

}  // namespace sarnox
