// The compiled block schedule of one pulling module: its upstream, flattened into the order a pull runs it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sarnox {

class Gizmol;

/// What a module that pulls its own inputs (a sink in its clock tick, a
/// group's output connector) runs before it pulls: every module upstream of
/// it, in the order the recursive pull would finish them, as one flat list.
///
/// Walking the list processes each module with its producers already done,
/// so every pull inside it only hands a buffer out and the processing thread's
/// stack stays flat however long the chains are. A feedback link (a producer
/// that is still pulling when it is reached again) is kept as the recursive
/// pull has it: the producer is marked as pulling where the recursion would
/// have entered it (a begin step), so the module that closes the loop reads
/// its previous block. Inactive modules are leaves, as in the pull.
///
/// A schedule is compiled on the GUI thread for one graph version and swapped
/// in under the engine lock (Gizmol::refreshBlockSchedules); a block walks it
/// only while the graph is still at that version, and otherwise falls back on
/// the recursive pull, which gives the same result.
class BlockSchedule {
public:
    /// One step: begin (mark as pulling) or run (process) a module.
    struct Step {
        Gizmol* module = nullptr;
        bool begin = false;
    };

    /// The schedule of what root pulls, for the graph at graphVersion; null when
    /// root cannot have one (an upstream link leads back into root itself).
    /// Visits root's links by listener channel (the order in which sinks pull
    /// their channels), each module's links in their order, with an explicit
    /// stack. GUI thread; takes no lock (the caller owns the graph's edits).
    static std::unique_ptr<BlockSchedule> compile(const Gizmol& root, std::uint64_t graphVersion);

    /// The steps in walking order. Any thread; lock-free.
    const std::vector<Step>& steps() const { return steps_; }
    /// The graph version the schedule was compiled for. Any thread; lock-free.
    std::uint64_t graphVersion() const { return graphVersion_; }

    /// The block time last walked (-1 before the first). Processing thread only; does not allocate.
    std::int64_t walkedTime = -1;

private:
    std::vector<Step> steps_;
    std::uint64_t graphVersion_ = 0;
};

}  // namespace sarnox
