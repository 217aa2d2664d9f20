// The compiled block schedule of one pulling module: its upstream, flattened into the order a pull runs it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace sarnox {

class Gizmol;
class GizmolGroup;
class SharedZeroRow;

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
/// Groups are seen through: a group reached through a link whose channels are
/// all sample channels, each fed by at most one link on either side, and
/// which processes (mode Process), is not a step of its own. Its inputs'
/// producers come first, then its inside as its output connector would pull
/// it; a module inside that reads the group's input connector reads the
/// outside producer's row, and a listener of the group reads the row of the
/// module inside that feeds that output (or silence where none does). Nested
/// groups alike, to any depth. Where a listener cannot read rows so (a feedback
/// loop, a summed input, MIDI beside a seen-through link, a producer that fills
/// its row when asked), that group stays a step of its own and copies as it
/// always did. A block checks that each seen-through group still processes
/// (flatGroupsProcess) before it walks; otherwise the pull runs recursively.
///
/// A schedule is compiled on the GUI thread for one graph version and swapped
/// in under the engine lock (Gizmol::refreshBlockSchedules); a block walks it
/// only while the graph is still at that version, and otherwise falls back on
/// the recursive pull, which gives the same result.
///
/// A walk keeps a record of each module running on its own that held still
/// (Gizmol::holdStill), so that the next walks skip it without reading the
/// module while nothing woke any module since (Gizmol::wakeCount) and each of
/// its producers was skipped as well or is done with the block unchanged.
class alignas(64) BlockSchedule {
public:
    /// One step: begin (mark as pulling) or run (process) a module. In the
    /// walking order, sideBySide > 1 on a run step says that it and the next
    /// sideBySide - 1 steps are modules of one side-by-side kind at one level.
    struct Step {
        Gizmol* module = nullptr;
        bool begin = false;
        std::uint16_t sideBySide = 0;
        /// In the walking order: the module's inputs are resolvedCount rows from
        /// firstResolved on in resolvedInputs(), taken instead of pulling its links.
        bool resolved = false;
        /// Resolved, and the resolved inputs are every sample input of the module.
        bool everyInputResolved = false;
        std::uint16_t resolvedCount = 0;
        std::uint32_t firstResolved = 0;
        /// The module's side-by-side kind (Gizmol::sideBySideKind) as compiled: a walk
        /// finds modules to run side by side without asking each one every block.
        const void* kind = nullptr;
        /// A run step of walk() that keeps a HeldRecord (heldRecords()): a module that
        /// may hold still and runs on its own. Its producers, those of its input links,
        /// are heldProducerCount entries from firstHeldProducer on in heldProducers().
        bool mayHold = false;
        /// Resolved, and some resolved input asks its producer whether it is steady (askSteady).
        bool asksSteady = false;
        std::uint16_t heldProducerCount = 0;
        std::uint32_t firstHeldProducer = 0;
    };

    /// What a walk keeps about a step of walk() whose module holds still (Gizmol::holdStill),
    /// so that later blocks may skip it without reading the module at all: the run of
    /// walks in which it was found holding still, the wake count when the run began
    /// (Gizmol::wakeCount) and the module's last processed block then. The walk alone
    /// writes it. Processing thread only.
    struct HeldRecord {
        std::int64_t heldAt = -1;         // the last walk that found the module holding still (-1: none)
        std::int64_t since = -1;          // the walk that began that run, the module not processed since
        std::int64_t skippedAt = -1;      // the last walk that skipped the module on this record alone
        std::int64_t lastProcessed = -1;  // the module's last processed block when the run began
        std::uint64_t wakes = 0;          // the wake count read before the run began
        /// The module's times stand here while it is skipped: its pull times were last written
        /// when it was bound, and skippedAt is its last block done since (Gizmol::doneTime).
        bool bound = false;
    };
    /// A producer of a step that keeps a HeldRecord: the module and its step in walk()
    /// (noIndex: not a step of this walk).
    struct HeldProducer {
        const Gizmol* module = nullptr;
        std::uint32_t step = 0;
    };
    static constexpr std::uint32_t noIndex = static_cast<std::uint32_t>(-1);
    /// An answer of Gizmol::isSampleOutputConstant a resolved input asked, and the walk it asked in.
    struct SteadyAnswer {
        std::int64_t at = -1;
        bool steady = false;
    };

    /// A sample input fed by one producer that the walk has already run (and
    /// whose handed-out rows do not move, Gizmol::handsOutMovingRows): the
    /// input's index among the module's sample inputs, the producer's output
    /// row, and whether the producer says that row holds one value.
    /// A producer whose answer may change from block to block
    /// (Gizmol::steadinessVaries) is asked again each block: askSteady.
    struct ResolvedInput {
        float* row = nullptr;
        const Gizmol* askSteady = nullptr;
        std::uint32_t input = 0;
        std::uint16_t channelId = 0;
        bool steady = false;
        /// askSteady's step in walk() (noIndex: none, or not a step of this walk).
        std::uint32_t askSteadyStep = noIndex;
    };

    /// The resolved inputs of a step of walk(). Any thread; lock-free.
    const ResolvedInput* resolvedInputs(const Step& step) const { return packed_.resolved + step.firstResolved; }
    /// The last answers of the resolved inputs (as resolvedInputs: from step.firstResolved on).
    /// Processing thread only; does not allocate.
    SteadyAnswer* steadyAnswers() const { return packed_.answers; }

    /// One HeldRecord per step of walk(), or null when no step keeps one (a walk with
    /// feedback). Processing thread only; does not allocate.
    HeldRecord* heldRecords() const { return packed_.held; }
    /// Unbinds the modules bound to this schedule's held records (Gizmol::skipHeldStep), before
    /// it is retired: they count their own times again, and take their inputs in full next time.
    /// Only for a schedule of the graph version of now (its modules all live). GUI thread, under
    /// the engine lock.
    void unbindModules();
    /// The producers of a step that keeps a HeldRecord. Any thread; lock-free.
    const HeldProducer* heldProducers(const Step& step) const { return packed_.producers + step.firstHeldProducer; }

    /// The most modules run side by side as one group.
    static constexpr int maxSideBySide = 64;
    /// How many steps of the pull order are regrouped by level at a time (see walk()).
    static constexpr std::size_t levelWindow = 64;

    /// The schedule of what root pulls, for the graph at graphVersion; null when
    /// root cannot have one (an upstream link leads back into root itself).
    /// Visits root's links by listener channel (the order in which sinks pull
    /// their channels), each module's links in their order, with an explicit
    /// stack. GUI thread; takes no lock (the caller owns the graph's edits).
    static std::unique_ptr<BlockSchedule> compile(const Gizmol& root, std::uint64_t graphVersion);

    /// The steps in the recursive pull's finishing order. Any thread; lock-free.
    const std::vector<Step>& steps() const { return steps_; }

    /// The steps as a block walks them. When there is no feedback and every
    /// module runs in any order (Gizmol::runsInAnyOrder), each window of
    /// levelWindow steps goes level by level (a module's level is one more
    /// than its highest producer's; those drawing from shared state keep their
    /// order among themselves), the pull order kept within a level, and runs of one side-by-side kind at one
    /// level are marked as groups; otherwise this is steps(). Any thread; lock-free.
    const std::vector<Step>& walk() const { return walk_.empty() ? steps_ : walk_; }
    /// walk() as a block reads it: walkSize() steps, in one block of memory with what the
    /// walk reads beside them (records, resolved inputs, producers). Any thread; lock-free.
    const Step* walkSteps() const { return packed_.steps; }
    std::size_t walkSize() const { return packed_.stepCount; }
    /// Whether the walk may be interleaved step by step with the walks of
    /// other schedules whose modules share nothing with it
    /// (Gizmol::walkBlockSchedulesTogether): no feedback, every module runs in
    /// any order, at most one draws from shared state. Any thread; lock-free.
    bool interleaves() const { return interleaves_; }
    /// The step of walk() whose module draws from shared state; noStep when none.
    /// Any thread; lock-free.
    std::size_t sharedStateStep() const { return sharedStateStep_; }
    static constexpr std::size_t noStep = static_cast<std::size_t>(-1);

    /// The graph version the schedule was compiled for. Any thread; lock-free.
    std::uint64_t graphVersion() const { return graphVersion_; }

    /// The groups seen through (see the class comment). Any thread; lock-free.
    const std::vector<GizmolGroup*>& flatGroups() const { return flatGroups_; }
    /// True while every group seen through is active and processes (mode
    /// Process); a block walks the schedule only then. Processing thread only; does not allocate.
    bool flatGroupsProcess() const;

    /// The rows the root's links of one sample input read, in link order: the
    /// output rows of producers the walk runs. Null when that input cannot be
    /// read this way (not a sample input, a producer the walk does not run, or
    /// one whose handed-out rows move: Gizmol::handsOutMovingRows).
    /// Any thread; lock-free.
    const std::vector<const float*>* rootRows(std::uint16_t channelId) const {
        if (channelId >= rootRows_.size() || !rootRowsKnown_[channelId]) return nullptr;
        return &rootRows_[channelId];
    }

    /// The row each sample input of the root reads, by sample input index
    /// (rootSampleRowCount of them), when every sample input reads exactly one
    /// row of the walk (rootRows); null otherwise. What the root would gather
    /// with its own pull once the walk has run whole, without asking the
    /// producers. Any thread; lock-free.
    const float* const* rootSampleRows() const { return packed_.rootRowCount == 0 ? nullptr : packed_.rootRows; }
    /// How many rows rootSampleRows holds. Any thread; lock-free.
    std::size_t rootSampleRowCount() const { return packed_.rootRowCount; }

    /// The block time last walked (-1 before the first). Processing thread only; does not allocate.
    std::int64_t walkedTime = -1;
    /// The block time walked before walkedTime (-1 before the second walk). Processing thread only.
    std::int64_t previousWalkedTime = -1;
    /// Whether every run step of the walk at walkedTime left its module done for
    /// that block, so that its rows hold that block. Processing thread only.
    bool walkedWhole = false;

    /// Whether the rows of the walk hold the block at timeSamples for the graph at
    /// graphVersion: the schedule is of that graph and its walk of that block ran whole.
    /// Processing thread only; does not allocate.
    bool holdsBlock(std::int64_t timeSamples, std::uint64_t graphVersion) const {
        return graphVersion_ == graphVersion && walkedTime == timeSamples && walkedWhole;
    }

private:
    // What every block reads comes first, beside the walk's times above: two cache lines.
    std::uint64_t graphVersion_ = 0;
    std::size_t sharedStateStep_ = noStep;
    bool interleaves_ = false;
    // The walk and what it reads, packed in one block of memory (see pack()).
    struct Packed {
        const Step* steps = nullptr;
        std::size_t stepCount = 0;
        HeldRecord* held = nullptr;  // null: no step keeps a record
        SteadyAnswer* answers = nullptr;
        const ResolvedInput* resolved = nullptr;
        const HeldProducer* producers = nullptr;
        const float* const* rootRows = nullptr;
        std::size_t rootRowCount = 0;
    } packed_;
    std::vector<GizmolGroup*> flatGroups_;
    struct FreePacked {
        void operator()(unsigned char* memory) const;
    };
    std::unique_ptr<unsigned char, FreePacked> packedMemory_;

    // Copies the walk and what it reads into one block of memory, in the order a walk reads
    // them, so that a block touches few cache lines of the schedule. Ends a compile.
    void pack();
    struct SeeThrough;  // which groups one compile sees through, and how a link reads through them

    // One compile with the groups seeThrough allows; null with blame set when a group must
    // not be seen through after all (or all of them: seeThrough.allowed turned off).
    static std::unique_ptr<BlockSchedule> compileOnce(const Gizmol& root, std::uint64_t graphVersion,
                                                      SeeThrough& seeThrough, const GizmolGroup*& blame,
                                                      bool& noneSeenThrough);

    // Fills walk_ from steps_ when modules may move (see walk()).
    void orderByLevel(const SeeThrough& seeThrough);

    std::vector<Step> steps_;
    // Resolves the inputs of a step of the walk when it can (scheduled: the modules the walk runs).
    bool resolveInputs(Step& step, const std::unordered_set<const Gizmol*>& scheduled, const SeeThrough& seeThrough);

    // Fills rootRows_ from the root's links, producers of the walk only.
    void resolveRootRows(const Gizmol& root, const SeeThrough& seeThrough);
    // Sets interleaves_ and sharedStateStep_ from the walk.
    void decideInterleaving();
    // Marks the steps that keep a HeldRecord, with their producers, and sizes the walk's own state.
    void prepareHeldRecords();

    std::vector<Step> walk_;  // empty: walk steps_
    std::vector<std::vector<const float*>> rootRows_;  // by the root's input channel id
    std::vector<bool> rootRowsKnown_;
    std::vector<const float*> rootSampleRows_;  // empty: some sample input reads no single row
    std::vector<ResolvedInput> resolved_;
    std::vector<HeldProducer> heldProducers_;
    // How many HeldRecords and SteadyAnswers the walks keep (pack() makes them).
    std::size_t heldCount_ = 0;
    std::size_t answerCount_ = 0;
    std::shared_ptr<const SharedZeroRow> zeros_;  // what a link to a group input or output fed by nothing reads
};

}  // namespace sarnox
