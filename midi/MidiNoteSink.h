// The shared part of the note sink modules: the note-off reset switch and the clock tick that runs them.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/ClockListener.h"
#include "engine/DeviceManager.h"
#include "engine/Parameter.h"
#include "midi/MidiSinkTick.h"

namespace sarnox {

/// A module with one MIDI input and no outputs that turns notes into parameter
/// values (MIDINoteNumberToParam on a Gizmol, MIDINoteVelocityToParams on a
/// MIDICCSource). It works in the engine clock's tick; parameter 0 is the
/// switch that makes note-offs reset. The subclass sets the type, the name,
/// the channels and the parameters in its constructor, writes processMidi,
/// and calls leaveClock() first thing in its destructor.
template <class ModuleBase>
class MidiNoteSink : public ModuleBase, public ClockListener {
public:
    /// The id of the note-off reset switch.
    static constexpr int kResetParameterId = 0;

    /// Leaves the clock's listeners when the subclass has not. GUI thread; takes the engine lock.
    ~MidiNoteSink() override { leaveClock(); }

    /// Allocates the channels, applies the parameters, joins the clock's
    /// listeners (once). GUI thread; takes the engine lock.
    bool init() override {
        if (!this->allocateChannels()) return false;
        reset_.store(false, std::memory_order_relaxed);
        parameterChanged(-1);
        if (!listening_) {
            DeviceManager::instance().addListener(this);
            listening_ = true;
        }
        return true;
    }

    /// Takes the reset switch. Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override {
        Gizmol::parameterChanged(id);
        if (id == -1 || id == kResetParameterId) {
            bool on = false;
            if (Parameter* parameter = this->getParameter(kResetParameterId)) parameter->getBool(on);
            reset_.store(on, std::memory_order_relaxed);
        }
    }

    /// Pulls, processes and empties the MIDI input for the block at timeSamples.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override { runMidiSinkTick(*this, timeSamples); }

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Whether note-offs reset the value. Any thread; lock-free.
    bool resetsOnNoteOff() const { return reset_.load(std::memory_order_relaxed); }

protected:
    MidiNoteSink() = default;

    /// Leaves the clock's listeners if joined; the subclass's destructor calls
    /// it so that no tick reaches a half-destroyed module. GUI thread; takes the engine lock.
    void leaveClock() {
        if (!listening_) return;
        DeviceManager::instance().removeListener(this);
        listening_ = false;
    }

private:
    std::atomic<bool> reset_{false};
    bool listening_ = false;  // joined the clock's listeners (GUI thread)
};

}  // namespace sarnox
