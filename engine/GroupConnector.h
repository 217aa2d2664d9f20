// The hidden modules that join a group's own channels to the modules inside it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Gizmol.h"

namespace sarnox {

class GizmolGroup;

/// One of the two hidden modules of a group with channels.
///
/// The input connector has no inputs; its outputs are the group's inputs, in
/// the group's channel numbering, so modules inside link from them. The output
/// connector has no outputs; its inputs are the group's outputs, so modules
/// inside link into them. The group makes and deletes both when its channel
/// counts change; they are not children and are never saved.
///
/// Each block the group feeds the input connector with its own input buffers
/// (setInputPointers) and pulls the output connector (pullInputs), whose pull
/// runs the inside. When the inside is pulled in a block the group has not fed
/// (only a sink inside pulls), the input connector first asks the group to pull
/// its own inputs and process from the inside (GizmolGroup::processFromInside).
///
/// The group reads what the output connector collected through the input
/// accessors of Gizmol (getSampleInputs, getMidiInputs, ...).
///
/// The input connector hands out a group input fed by one producer as that
/// producer's row itself where it can (see setInputPointers), so what it hands
/// out may differ from getSampleOutputs(): readers go through getOutputBuffer,
/// and compiled schedules keep none of its rows (Gizmol::handsOutMovingRows).
///
/// The input connector of a group fed by its owner (GizmolGroup::isFedByOwner)
/// with MIDI alone holds still after a block that delivered no events: its
/// blocks are skipped until a feed brings events (setInputPointers wakes it).
class GroupConnector : public Gizmol {
public:
    /// What setInputPointers keeps of a feed: the buffers, the time fed for
    /// (-1: not fed) and whether fed rows may be handed out in place.
    struct Feed {
        float** samples = nullptr;
        std::vector<MidiEventList>* midi = nullptr;
        float*** magnitudes = nullptr;
        float*** frequencies = nullptr;
        std::int64_t time = -1;
        bool inPlace = false;
    };

    /// Which side of the group the connector stands for; the numbers are fixed.
    enum class Kind : std::uint8_t {
        Output = 0,  ///< inputs are the group's outputs
        Input = 1,   ///< outputs are the group's inputs
    };

    /// A connector of the group with no channels yet: type id
    /// "com.sarnox.GroupConnector", name prefix "GroupConnector", no editor,
    /// no capabilities. GUI thread; takes no lock.
    GroupConnector(Kind kind, GizmolGroup& group);

    /// Which side it stands for. Any thread; lock-free.
    Kind getKind() const { return kind_; }

    /// The group it belongs to. Any thread; lock-free.
    GizmolGroup& getGroup() const { return group_; }

    /// Stores the counts and builds the channels; false when the buffers cannot
    /// be had (the connector then has none). GUI thread; takes the engine lock.
    bool setChannelCounts(const ChannelCounts& counts);

    /// Hands the input connector the group's input buffers for the block at
    /// timeSamples: sample pointers, MIDI lists, magnitude and frequency frame
    /// tables, counted as the group's inputs (which equal this connector's
    /// outputs). The connector counts as fed for that time only.
    /// Processing thread only; does not allocate.
    ///
    /// With handOutInPlace (a group in its own regular pull, fed its own input
    /// pointers), a sample input of the group with one link whose producer has
    /// finished this block is handed out by the connector as that producer's
    /// row itself, not copied: the row stays as it is for the rest of the block.
    /// Everything else is copied: summed and unlinked inputs (the group zeroes
    /// its own rows after its block), a producer still pulling (feedback), MIDI
    /// and FFT frames, a group pulled from inside, and every feed of a
    /// polyphony adapter. Processing thread only; does not allocate.
    ///
    /// steadyFrom is the module whose sample inputs are fed (the group, or a
    /// polyphony adapter for its voices), its pull done for the block: sample
    /// output i of the connector then holds one value this block where its
    /// sample input i does (isSampleInputConstant), and says so through
    /// isSampleOutputConstant. Null: no fed row is taken for steady.
    void setInputPointers(float** samples, std::vector<MidiEventList>* midi, float*** magnitudes,
                          float*** frequencies, std::int64_t timeSamples, bool handOutInPlace = false,
                          const Gizmol* steadyFrom = nullptr);

    /// Whether input connectors may hand out fed rows in place (setInputPointers);
    /// on by default. Off, they copy every row, as a reference to compare
    /// against. Any thread; lock-free (takes effect from the next feed).
    static void setHandOutInPlace(bool allowed);

    /// Hands out the own output rows again and clears them. Processing thread or
    /// under the engine lock; does not allocate.
    void clearOutputs() override;

    /// Whether setInputPointers fed the connector for this time and it has not
    /// processed since. Processing thread only; does not allocate.
    bool isFedFor(std::int64_t timeSamples) const { return feed_->time == timeSamples && feed_->time >= 0; }

    /// Keeps the feed in `feed`, a record of the feeder's (null: the connector's own
    /// again), which starts as not fed. A feeder that feeds the same buffers every
    /// block keeps its voices' records side by side and, for a block that brings no
    /// MIDI events to a connector without sample outputs, only writes the time into
    /// the record (what setInputPointers would have changed) instead of calling it.
    /// The feeder keeps the record as long as the connector may run, and hands it
    /// back (null) before the connector leaves it. Processing thread or under the
    /// engine lock; does not allocate.
    void keepFeedIn(Feed* feed);

    /// Copies the fed buffers to the outputs, once per time, when the connector
    /// was fed for the time of its pull under way. The group calls it while the
    /// connector is still pulling (a pull from inside), so the modules inside,
    /// which get the connector's outputs as they are, see this block.
    /// Processing thread only; does not allocate.
    void deliver();

    /// The input half of a pull on the connector's own input links (the output
    /// connector pulling the inside); false when gated (inactive, this time
    /// already pulled, or pulling). Processing thread only; does not allocate.
    bool pullInputs(std::int64_t timeSamples);

    /// After the group copied what the output connector collected: zeroes
    /// every summed input (more than one link) and empties the MIDI inputs, so
    /// the next block sums from zero. Processing thread only; does not allocate.
    void clearMixBuffers();

    /// The input connector: asks the group to process from the inside when it
    /// was not fed for this time, then copies the fed buffers to its outputs.
    /// Processing thread only; does not allocate.
    void processAll() override;

    /// Output i becomes a copy of fed sample buffer i, or, where setInputPointers allowed it and
    /// the group's input is fed by one producer done with the block, hands out that row itself.
    /// Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    /// Every frame of output i becomes a copy of fed magnitude frame i. Processing thread only; does not allocate.
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    /// Every frame of output i becomes a copy of fed frequency frame i. Processing thread only; does not allocate.
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    /// Output i receives the events of fed MIDI list i. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;

    /// The input connector: whether sample output channelId holds one value for
    /// the block it last delivered, as the group's input it copies or hands out
    /// did in the group's pull (see setInputPointers); asked after the block, by
    /// the pull of a module inside. It answers per block, so compiled schedules
    /// ask it at run time. False for the output connector, for other channels,
    /// and before the connector delivered in the block under way.
    /// Processing thread only; does not allocate.
    bool isSampleOutputConstant(std::uint16_t channelId) const override;
    /// True for the input connector: its answer follows the block. Any thread; lock-free.
    bool steadinessVaries() const override { return kind_ == Kind::Input; }
    /// The input connector of a group fed by its owner (GizmolGroup::isFedByOwner):
    /// it only passes on what it was fed, wherever a schedule runs it. Any thread; lock-free.
    bool runsInAnyOrder() const override;

    /// Nothing to set up: the channels come from setChannelCounts. GUI thread; takes no lock.
    bool init() override { return true; }

private:
    Kind kind_;
    GizmolGroup& group_;
    Feed ownFeed_;
    Feed* feed_ = &ownFeed_;           // what setInputPointers fed: ownFeed_, or a feeder's record (keepFeedIn)
    std::vector<float*> handOut_;      // per sample output: the fed row handed out, or null (see Gizmol)
    std::vector<std::uint8_t> fedSteady_;  // per sample output: the fed row holds one value (setInputPointers)
    std::vector<std::uint8_t> steady_;     // per sample output: what processSamples delivered holds one value
    std::int64_t steadyTime_ = -1;         // the time steady_ holds for; -1: none
    std::int64_t deliveredTime_ = -1;  // the time the fed buffers were last copied out for
};

}  // namespace sarnox
