// The base of modules that expose the 128 MIDI controllers as parameters and can learn a controller.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/Gizmol.h"

namespace sarnox {

class Parameter;

/// A module whose parameters follow incoming MIDI: one real parameter per
/// controller number, set from control changes and passed on through the
/// module's parameter links, and a learn state with which the learn dialog
/// finds out which controller (or, in derived classes, which note) the user
/// touched.
///
/// The class has no type id, name prefix or channels of its own; the derived
/// class sets them in its constructor and calls createCCParameters (or makes
/// parameters of its own and sets the id offset through setIdOffset).
///
/// Learning: the first pollLearnedParameter starts a learn; while it runs, each
/// block whose first event is a control change records that controller's
/// parameter; the next poll hands it out and ends the learn. The learn state is
/// one atomic word written by the processing thread and the GUI thread, so a
/// poll sees a whole id or none, and an id recorded after the learn ended is
/// thrown away.
class MIDICCSource : public Gizmol {
public:
    /// Controller numbers 0 to 127.
    static constexpr int kControllerCount = 128;

    /// "CC_" + the number in three digits + " " + the controller's name from
    /// the engine's controller-name table ("CC_007 Channel Volume").
    /// Any thread; lock-free (reads a table built at start-up).
    static std::string controllerParameterName(int controller);

    /// Stores the id offset and creates the 128 controller parameters, controller
    /// n under id offset + n: value 0, range 0 to 1, step 0.1, precision 0,
    /// linear, no control in the generic editor, linkable, not saved in layouts.
    /// Called once, from the derived constructor. GUI thread; takes the engine lock.
    virtual void createCCParameters(int idOffset);

    /// Sets the controller parameters from the control changes of one block
    /// (any channel), in list order: value = (data 2 & 0x7F) / 127, set and
    /// notified, so every linked target follows. A control change that is the
    /// block's first event is recorded while learning.
    /// Processing thread only; does not allocate.
    virtual void applyIncomingCCs(const MidiEventList& events);

    /// The learn step of the learn dialog: when no learn runs, starts one and
    /// answers false; while nothing was recorded, false; otherwise hands out the
    /// recorded parameter, ends the learn and answers true. A recorded id whose
    /// parameter is gone ends the learn with false. GUI thread; takes no lock.
    virtual bool pollLearnedParameter(Parameter*& learned);

    /// Ends a learn without result. Any thread; lock-free.
    virtual void cancelLearn();

    /// Id of the parameter of controller 0. Any thread; lock-free.
    int getIdOffset() const { return idOffset_; }

    /// A learn runs. Any thread; lock-free.
    bool isLearning() const { return learnState_.load(std::memory_order_acquire) != kIdle; }

    /// The parameter id recorded by the running learn, or -1. Any thread; lock-free.
    int getLearnedId() const {
        const int state = learnState_.load(std::memory_order_acquire);
        return state >= 0 ? state : -1;
    }

protected:
    /// A module with the learn state idle and id offset 0. GUI thread; takes the engine lock.
    MIDICCSource() = default;

    /// Sets the id of the first of the module's learnable parameters.
    /// GUI thread; takes no lock.
    void setIdOffset(int idOffset) { idOffset_ = idOffset; }

    /// Records a parameter id when a learn runs; nothing otherwise.
    /// Processing thread only; does not allocate.
    void offerLearnedId(int id);

private:
    // The learn state in one word: kIdle, kWaiting (learning, nothing recorded)
    // or the recorded parameter id (0 or more).
    static constexpr int kIdle = -2;
    static constexpr int kWaiting = -1;

    std::atomic<int> learnState_{kIdle};
    int idOffset_ = 0;
};

}  // namespace sarnox
