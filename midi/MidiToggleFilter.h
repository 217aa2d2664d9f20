// The base of the MIDI filters that pass or drop events by a row of check boxes.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/Parameter.h"
#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// A MidiStreamGizmol whose parameters 0 to Count - 1 are check boxes (one per
/// controller, note, channel or message class) mirrored into atomics that the
/// subclass's filterEvents reads. The subclass adds the toggles in its
/// constructor (addToggle, ids from 0 in order) and writes filterEvents.
template <int Count>
class MidiToggleFilter : public MidiStreamGizmol {
public:
    /// Mirrors toggle id (all for -1). Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override {
        Gizmol::parameterChanged(id);
        if (id == -1) {
            for (int k = 0; k < Count; ++k)
                enabled_[static_cast<std::size_t>(k)].store(boolParameter(k), std::memory_order_relaxed);
        } else if (id >= 0 && id < Count) {
            enabled_[static_cast<std::size_t>(id)].store(boolParameter(id), std::memory_order_relaxed);
        }
    }

protected:
    /// Type id, name prefix, one MIDI input and one MIDI output. GUI thread; takes no lock.
    MidiToggleFilter(const std::string& typeId, const std::string& prefix) : MidiStreamGizmol(typeId, prefix) {}

    /// Adds the check box of toggle id, named label, on or off at first.
    /// GUI thread; takes the engine lock.
    void addToggle(int id, const std::string& label, bool on) {
        addParameter(
            std::make_unique<Parameter>(this, id, label, on, ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    }

    /// Whether toggle k (0 to Count - 1) was on when last mirrored. Any thread; lock-free.
    bool toggleOn(int k) const { return enabled_[static_cast<std::size_t>(k)].load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<bool>, Count> enabled_{};
};

}  // namespace sarnox
