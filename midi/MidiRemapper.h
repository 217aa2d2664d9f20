// The base of the MIDI remappers: one "Remap To" choice that every matching event is moved to.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// A MidiStreamGizmol whose parameter 0 "Remap To" chooses one target (a
/// controller, a note or a channel); the subclass's filterEvents moves the
/// events it remaps there.
class MidiRemapper : public MidiStreamGizmol {
public:
    enum ParameterId { RemapToParameter = 0 };

    /// Mirrors "Remap To" (held to the choices) for -1 and 0.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// The target. Any thread; lock-free.
    int target() const { return target_.load(std::memory_order_relaxed); }

protected:
    /// Type id, name prefix, channels, "Remap To" with its choices (the
    /// values 0 to choices.size() - 1). GUI thread; takes the engine lock.
    MidiRemapper(const std::string& typeId, const std::string& prefix, const std::vector<std::string>& choices);

private:
    const int lastTarget_;
    std::atomic<int> target_{0};
};

}  // namespace sarnox
