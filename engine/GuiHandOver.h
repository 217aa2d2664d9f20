// GuiHandOver: parameter reactions that must not run on the processing thread, handed to the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/GuiIdleListener.h"

namespace sarnox {

class ParameterSource;

/// A module's parameters change on the processing thread too (a parameter
/// modulator or a MIDI-to-parameter module drives them through links). A
/// reaction that renames the module, reads or parses text, takes the engine
/// lock or allocates must not run there. A module with such a reaction keeps
/// one GuiHandOver and asks it first:
///
///     if (handOver_.deferredToGui(id)) { store the numbers the block needs; return; }
///     ... the whole reaction ...
///
/// On the processing thread deferredToGui records the id and answers true; at
/// the next GUI idle broadcast the hand-over calls the owner's
/// parameterChanged(id) again, now on the GUI thread, where it answers false
/// and the reaction runs whole. Several changes of one id before that idle
/// run the reaction once, with the latest value.
///
/// The hand-over registers itself with the GuiIdleGenerator when made and
/// leaves it when destroyed; as a member of the module it is destroyed before
/// the module's bases, so the idle broadcast never reaches a half-destroyed module.
class GuiHandOver : public GuiIdleListener {
public:
    /// Registers with the GuiIdleGenerator. GUI thread; takes the engine lock.
    explicit GuiHandOver(ParameterSource& owner);
    /// Leaves the GuiIdleGenerator; pending ids are dropped. GUI thread; takes the engine lock.
    ~GuiHandOver() override;
    GuiHandOver(const GuiHandOver&) = delete;
    GuiHandOver& operator=(const GuiHandOver&) = delete;

    /// True when the calling thread runs a block: the change of id is recorded
    /// for the GUI thread (ids outside 0 to 62 are recorded as -1, all). False
    /// on every other thread, where the caller does its whole reaction at once.
    /// Any thread; lock-free.
    bool deferredToGui(int id);

    /// True when some change waits for the GUI thread. Any thread; lock-free.
    bool pending() const { return pending_.load(std::memory_order_acquire) != 0; }

    /// Runs the owner's parameterChanged for every recorded id (-1 first when
    /// recorded, then ascending ids). GUI thread; takes no lock.
    void onGuiIdle() override;

private:
    static constexpr int kAllBit = 63;

    ParameterSource& owner_;
    std::atomic<std::uint64_t> pending_{0};
};

}  // namespace sarnox
