// PolyphonicGizmol, the polyphony adapter: a group played as an instrument of several voices.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GroupConnector.h"
#include "engine/PolyphonicVoiceTable.h"
#include "engine/PolyphonyAdapterXml.h"

namespace sarnox {

class GizmolGroup;

/// Wraps a group (voice 0) and holds clones of it (voices 1 to N). It shares
/// the notes of its first MIDI input among the voices (PolyphonicVoiceTable),
/// runs the sounding voices and sums their sample outputs. The group's last
/// sample output is not passed on: it is the activity output, and a released
/// voice whose activity output ends a block at exactly 0 is free again.
///
/// Every clone follows voice 0's parameters through links made directly on
/// voice 0 (not through the parameter pool); editing the adapter edits voice 0.
/// The adapter's own parameter is its processing mode (id -2); every other
/// parameter, its name, editor, geometries, custom data, modified flag and
/// capabilities are voice 0's.
///
/// Clones are made from one text of voice 0 (written as a selection and
/// parsed once), each with fresh unique ids, off the engine lock; only adding
/// them to the running adapter and linking their parameters happens under it.
/// Removed voices leave under the lock and are deleted after it.
///
/// Threads: processMidi and processSamples run on the processing thread, inside
/// a block; everything else runs on the GUI thread. Note protection, stealing
/// priority and retrigger are read once at the start of each block.
class PolyphonicGizmol : public Gizmol, public PolyphonyAdapterXml {
public:
    /// The fewest and most clones an adapter holds.
    static constexpr int kMinVoiceCount = 1;
    static constexpr int kMaxVoiceCount = 50;

    /// Empty when the module can be voice 0; otherwise the reason, for the
    /// user: a voice needs at least two sample outputs (its sound and its
    /// activity output). GUI thread; takes no lock.
    static std::string whyCannotBeVoice(const Gizmol& voice);

    /// True when the module can be voice 0; otherwise reports the refusal as
    /// create() does ("Group to polyphonise is wrong!" on standard output and
    /// an error box with the reason) and answers false. Lets a caller refuse
    /// before it takes the module out of its group. GUI thread; takes no lock.
    static bool acceptsVoice(const Gizmol& voice);

    /// Makes an adapter around `voice` with voiceCount clones (clamped to
    /// kMinVoiceCount..kMaxVoiceCount), showing the progress dialog
    /// "Polyphonize" meanwhile; not yet initialised. The adapter takes the
    /// voice over (`voice` is left empty). Refused, with `voice` untouched and
    /// null returned, when the voice cannot serve: "Group to polyphonise is
    /// wrong!" on standard output and an error box with the reason.
    /// Clones that cannot be built are reported and left out.
    /// GUI thread; takes the engine lock.
    static std::unique_ptr<PolyphonicGizmol> create(std::unique_ptr<Gizmol>& voice, int voiceCount);

    /// Deletes every clone, then voice 0. The adapter must already be out of
    /// its group (no block walks it). GUI thread; takes the engine lock.
    ~PolyphonicGizmol() override;

    // ---------------------------------------------------------------------
    // Voices and settings

    /// The number of clones (N; N + 1 voices play). GUI thread; takes no lock.
    std::uint32_t getVoiceCount() const override;

    /// Removes clones from the end (unlinked from voice 0 and deleted) or
    /// adds clones of voice 0 until there are n (clamped to
    /// kMinVoiceCount..kMaxVoiceCount), then rebuilds the voice records (every
    /// sounding note is cut). Safe while processing runs. Returns the number of
    /// clones afterwards, fewer than n when clones could not be built (reported).
    /// Nothing happens without voice 0. GUI thread; takes the engine lock.
    int setVoiceCount(int n);

    /// Replaces every clone by a fresh one made from voice 0 as it is now
    /// (after something changed inside voice 0 that links cannot carry).
    /// GUI thread; takes the engine lock.
    void rebuildVoices();

    /// Takes voice 0 out of the adapter and hands it back; every clone is
    /// unlinked and deleted, the records go, the voice count becomes 0. The
    /// adapter is empty afterwards (it produces silence). Null when voice 0
    /// was already taken. GUI thread; takes the engine lock.
    std::unique_ptr<Gizmol> takeGroup();

    /// Voice 0 followed by the clones; empty after takeGroup. GUI thread; takes no lock.
    std::vector<Gizmol*> getVoices() const;

    /// Voice 0, or null after takeGroup. GUI thread; takes no lock.
    Gizmol* getVoiceZero() const override;

    /// GUI thread; takes no lock.
    NoteProtection getNoteProtection() const;
    /// Read by the next block. Any thread; lock-free.
    void setNoteProtection(NoteProtection protection);
    /// GUI thread; takes no lock.
    StealingPriority getStealingPriority() const;
    /// Read by the next block. Any thread; lock-free.
    void setStealingPriority(StealingPriority priority);
    /// Whether a single voice (one clone) is retriggered by every note. GUI thread; takes no lock.
    bool getRetrigger() const;
    /// Read by the next block. Any thread; lock-free.
    void setRetrigger(bool retrigger);

    /// The three settings with their layout numbers. GUI thread; takes no lock.
    Settings getPolyphonySettings() const override;
    /// Stores the three settings. GUI thread; takes no lock.
    void setPolyphonySettings(const Settings& settings) override;
    /// The read that made the adapter has made the parameter links inside
    /// voice 0: when voice 0 now reads differently from the text the clones
    /// were made from, the clones are made again. GUI thread; takes the engine lock.
    void readFinished() override;

    /// The voice records. GUI thread; caller holds the engine lock.
    const PolyphonicVoiceTable* getVoiceTable() const { return table_.get(); }

    /// Installs create() as the layout reader's way of making adapters; the
    /// start-up factories call it (installPolyphonySupport). GUI thread; takes no lock.
    static void installAsLayoutMaker();

    // ---------------------------------------------------------------------
    // The module

    /// Rebuilds the voice records, then the channels. GUI thread; takes the engine lock.
    bool init() override;

    /// Shares one block of MIDI input 0 among the voices. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    /// Runs the voices that sound and sums their outputs (the activity output
    /// left out); frees released voices that fell silent. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    /// Nothing. Processing thread only; does not allocate.
    void processMagnitudes(float***, float***, int) override {}
    /// Nothing. Processing thread only; does not allocate.
    void processFrequencies(float***, float***, int) override {}

    /// Passed on to every voice; then, as readFinished, the clones are made
    /// again when voice 0 differs from what they were made from.
    /// GUI thread; takes the engine lock.
    void layoutLoaded() override;
    /// Clears the adapter's modified flag, then voice 0 stores its state.
    /// GUI thread; takes no lock.
    void prepareToSave() override;
    /// Every voice's state is cleared. GUI thread; caller holds the engine lock.
    void resetState() override;
    /// The adapter's outputs, then every voice's. GUI thread; caller holds the engine lock.
    void clearOutputs() override;
    /// Stores the parent, then gives it to every voice. GUI thread; takes the engine lock.
    void setParentGroup(GizmolGroup* group) override;

    // Passed to voice 0 (the adapter's own when voice 0 was taken); setters
    // also keep the adapter's own copy.

    /// GUI thread; takes no lock.
    Geometry getGeometry(std::size_t index) const override;
    /// GUI thread; takes no lock.
    void setGeometry(const Geometry& rect, std::size_t index) override;
    /// GUI thread; takes no lock.
    void addGeometry(const Geometry& rect) override;
    /// GUI thread; takes no lock.
    const std::vector<Geometry>& getGeometries() const override;
    /// GUI thread; takes no lock.
    void setGeometries(const std::vector<Geometry>& geometries) override;
    /// Any thread; lock-free.
    GuiKind getGuiKind() const override;
    /// GUI thread; takes no lock.
    void setGuiRect(const Geometry& rect) override;
    /// GUI thread; takes no lock.
    GizmolGUI* getGuiWindow() const override;
    /// GUI thread; takes the engine lock.
    void setGui(std::unique_ptr<GizmolGUI> editor) override;
    /// GUI thread; takes the engine lock.
    void showGui(bool show) override;
    /// GUI thread; takes no lock.
    bool isModified() const override;
    /// GUI thread; takes no lock.
    void setModified(bool modified) override;
    /// Any thread; lock-free.
    bool hasCapability(std::uint32_t mask) const override;
    /// GUI thread; takes no lock.
    void setCustomData(const std::string& name, const std::string& value) override;
    /// GUI thread; takes no lock.
    bool getCustomData(const std::string& name, std::string& value) const override;
    /// GUI thread; takes no lock.
    std::vector<std::string> getCustomDataNames() const override;

    // ---------------------------------------------------------------------
    // Parameter source: id -2 is the adapter's processing mode, every other id voice 0's.

    /// Voice 0's name. Any thread; lock-free.
    const std::string& getName() const override;
    /// Renames voice 0. GUI thread; takes the engine lock.
    void setName(const std::string& name) override;
    /// GUI thread; takes the engine lock (for a text value only).
    std::string getValueText(const Parameter& parameter) const override;
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    bool setParameter(int id, const Parameter& from) override;
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    bool setParameterBool(int id, bool value) override;
    /// GUI thread; takes the engine lock.
    bool setParameterString(int id, const std::string& value) override;
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    bool setParameterInt(int id, int value) override;
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    bool setParameterFloat(int id, float value) override;
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    bool setParameterEnabled(int id, bool enabled) override;
    /// Any thread; lock-free.
    Parameter* getParameter(int id) const override;
    /// GUI thread; takes the engine lock.
    void addLink(int id, Parameter* target) override;
    /// GUI thread; takes the engine lock.
    void removeLink(int id, Parameter* target) override;
    /// Any thread; lock-free (real and boolean values).
    void notifyParameterChanged(int id) override;
    /// Voice 0's list without its processing mode, then the adapter's own.
    /// GUI thread; takes the engine lock.
    void getLinkableParameters(std::vector<Parameter*>& out) override;
    /// GUI thread; takes the engine lock.
    void getExportableParameters(std::vector<Parameter*>& out) override;
    /// GUI thread; takes no lock.
    void getParameters(std::vector<Parameter*>& out) const override;
    /// Voice 0's links, less those of its processing mode, then the adapter's own.
    /// GUI thread; takes no lock.
    void getLinks(std::vector<ParameterLink>& out) const override;

private:
    struct Voice {
        std::unique_ptr<Gizmol> module;
        GizmolGroup* group = nullptr;  // the module as a group; null: it produces nothing
    };

    explicit PolyphonicGizmol(std::unique_ptr<Gizmol> voiceZero);

    enum class Progress { Shown, Hidden };

    // Prepare: clones of voice 0, built off the lock (reported when one fails).
    std::vector<std::unique_ptr<Gizmol>> prepareClones(int count, Progress progress);
    // Commit: appends clones, links their parameters to voice 0's and installs
    // new voice records, all under the lock. Returns the records replaced.
    std::unique_ptr<PolyphonicVoiceTable> commitVoices(std::vector<std::unique_ptr<Gizmol>> clones, std::size_t keep,
                                                       std::vector<std::unique_ptr<Gizmol>>& removed);
    // Retire: removed clones leave the parameter pool and are deleted, after the lock.
    static void retireVoices(std::vector<std::unique_ptr<Gizmol>>& removed);

    std::unique_ptr<PolyphonicVoiceTable> makeTable() const;
    void linkToVoiceZeroLocked(Gizmol& clone);
    void unlinkFromVoiceZeroLocked(Gizmol& clone);
    bool voiceFits(const GizmolGroup& group) const;
    int sampleOutputCount() const { return static_cast<int>(channelCounts_.sampleOut); }

    // What a block reads of each voice's group, side by side: its connectors and sample output
    // count, taken again when the graph version moves or the voices change (lanesVersion_ 0).
    struct VoiceLane {
        GroupConnector* input = nullptr;
        GroupConnector* output = nullptr;  // null: the voice cannot run (no group, or it does not fit)
        int outputs = 0;                   // the group's sample outputs
        bool feedsTimeOnly = false;        // the input connector has no sample outputs (see feeds_)
    };
    // Brings lanes_ up to date with voices_ and the graph. Processing thread, or under the lock.
    void refreshLanes(std::uint64_t version);

    std::vector<Voice> voices_;                    // [0] voice 0, then the clones; changed under the lock
    std::unique_ptr<PolyphonicVoiceTable> table_;  // null until init; swapped under the lock
    std::atomic<NoteProtection> noteProtection_{NoteProtection::Lowest};
    std::atomic<StealingPriority> stealingPriority_{StealingPriority::Quietest};
    std::atomic<bool> retrigger_{false};
    VoiceSettings applied_;                 // the settings of the block under way
    const MidiEventList noInput_;           // what a voice hears of an adapter without MIDI input
    ChannelCounts voiceCounts_;             // voice 0's counts when the adapter was made
    std::string cloneSource_;               // the text the clones were made from
    std::vector<float> silentFrame_;        // one zeroed spectral frame
    std::vector<float*> silentFrameTable_;  // every frame of a block pointing at it
    std::vector<float**> silentSpectral_;   // a silent table per spectral input of a voice
    VoiceLane lanes_[kMaxVoiceCount + 1];   // per voice, valid for graph version lanesVersion_
    std::uint64_t lanesVersion_ = 0;        // 0: stale; cleared under the lock when voices change
    // Per voice, the feed its input connector keeps here (GroupConnector::keepFeedIn): a block
    // bringing it no events only writes the time, without reading the connector.
    GroupConnector::Feed feeds_[kMaxVoiceCount + 1];
};

}  // namespace sarnox
