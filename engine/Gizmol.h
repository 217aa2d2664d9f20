// Gizmol, the base class of every processing module: identity, channels, links, the block pull.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/BlockSchedule.h"
#include "engine/ChannelCounts.h"
#include "engine/ChannelInfo.h"
#include "engine/Geometry.h"
#include "engine/GizmolGUI.h"
#include "engine/InputLink.h"
#include "engine/LinkDescription.h"
#include "engine/MidiEvent.h"
#include "engine/ParameterSource.h"
#include "engine/SharedZeroRow.h"
#include "engine/SyncListener.h"

namespace sarnox {

class GizmolGroup;
class Parameter;

/// What a module does with its inputs each block. Layouts store the number.
enum class ProcessingMode : std::int32_t {
    Process = 0,      ///< processAll()
    Mute = 1,         ///< silent outputs; the inputs are still pulled
    Passthrough = 2,  ///< input i copied to output i
};

/// Which editor a module has. Layouts store the number.
enum class GuiKind : std::int32_t {
    Generic = 0,  ///< the generic editor built from the parameters
    Own = 1,      ///< an editor of the module's own
    None = 2,     ///< no editor
};

/// Capability bits tested with Gizmol::hasCapability.
struct GizmolCapability {
    enum : std::uint32_t {
        TempoSource = 2,     ///< the module is a tempo source
        FollowsTempo = 4,    ///< the module can follow a tempo source
        MidiLearn = 8,       ///< its parameters can be learnt from MIDI
        ProcessingMode = 16  ///< its processing mode can be chosen, linked and exported
    };
};

/// Per kind, the smaller of the input and output counts.
struct PassCounts {
    std::uint32_t samples = 0;
    std::uint32_t midi = 0;
    std::uint32_t magnitudes = 0;
    std::uint32_t frequencies = 0;
};

/// The base class of every processing module.
///
/// A module class's constructor sets its type id (setType), name prefix,
/// channel counts, GUI kind and capability flags (the protected members
/// below) and creates its parameters. init() then calls allocateChannels()
/// (and fails when it fails) and applies the parameters, usually through
/// parameterChanged(-1). The graph pulls a module through getOutputBuffer():
/// once per block time it pulls its inputs, processes, applies its processing
/// mode and hands the asked-for output out. Outputs are not cleared between
/// blocks, except MIDI outputs.
///
/// Threads: modules are created, linked and destroyed on the GUI thread, and
/// every structural change takes the engine lock, which the processing thread
/// holds for a whole block; the pull itself takes no lock and allocates
/// nothing once the MIDI lists have reached their working size.
class Gizmol : public SyncListener, public ParameterSource {
public:
    /// MIDI events each MIDI list holds before it has to grow.
    static constexpr std::size_t kMidiListCapacity = 512;
    /// What getOutputBuffer answers for a MIDI channel.
    static constexpr int kMidiAnswer = 42;

    /// A module with a new unique id (entered in the registry), no channels,
    /// capability flags MidiLearn | ProcessingMode, GUI kind Generic, mode
    /// Process, and its processing-mode parameter (id -2). GUI thread; takes no lock.
    Gizmol();

    /// Leaves its tempo source, closes the editor, drops the input links, frees
    /// the channels, leaves the registry and the parameter pool. The module
    /// must already be out of its group (no block walks it).
    /// GUI thread; takes the engine lock.
    ~Gizmol() override;

    Gizmol(const Gizmol&) = delete;
    Gizmol& operator=(const Gizmol&) = delete;

    // ---------------------------------------------------------------------
    // Identity

    /// The unique id ("UID_<n>"). Any thread; lock-free.
    const std::string& getId() const override { return id_; }

    /// Moves the module in the registry to a new id; false, and the module
    /// keeps its id, when another live module holds that one.
    /// GUI thread; takes no lock.
    bool setId(const std::string& id);

    /// The type id ("com.sarnox.<Name>" for built-in modules). Any thread; lock-free.
    const std::string& getType() const { return typeId_; }

    /// Sets the type id. GUI thread; takes no lock.
    void setType(const std::string& type) { typeId_ = type; }

    /// The first part of instance names. GUI thread; takes no lock.
    const std::string& getNamePrefix() const { return namePrefix_; }

    /// Stores the name prefix and marks the module modified. GUI thread; takes no lock.
    virtual void setNamePrefix(const std::string& prefix);

    /// Renames the module (name-change listeners hear it), retitles its editor,
    /// marks it modified. GUI thread; takes the engine lock.
    void setName(const std::string& name) override;

    /// The group holding the module, or null for a root group. GUI thread; takes no lock.
    virtual GizmolGroup* getParentGroup() const { return parent_; }

    /// Sets the group holding the module. GUI thread; takes no lock.
    virtual void setParentGroup(GizmolGroup* group) { parent_ = group; }

    // ---------------------------------------------------------------------
    // Editor window

    /// Hides and deletes the editor window; the module has none afterwards.
    /// GUI thread; takes the engine lock.
    virtual void destroyGui();

    /// Opens the editor: showGui(true). GUI thread; takes the engine lock.
    virtual void createGui();

    /// Shows or hides the editor. Showing a module without an editor first
    /// makes one through the installed GizmolEditorFactory (none installed, or
    /// GUI kind None: no editor) and registers it for GUI idle time when it is
    /// a GuiIdleListener. GUI thread; takes the engine lock.
    virtual void showGui(bool show);

    /// The editor, or null. GUI thread; takes no lock.
    virtual GizmolGUI* getGuiWindow() const { return editor_.get(); }

    /// Hands the module its editor (it owns it from now on); a previous editor
    /// is deleted. GUI thread; takes the engine lock.
    virtual void setGui(std::unique_ptr<GizmolGUI> editor);

    /// Which editor the module has. Any thread; lock-free.
    virtual GuiKind getGuiKind() const { return guiKind_; }

    /// The editor rectangle ((-1, -1, -1, -1) until an editor or a layout sets
    /// it); the generic editor keeps its window position here. GUI thread; takes no lock.
    Geometry& getGuiRect() { return guiRect_; }

    /// Stores the editor rectangle. GUI thread; takes no lock.
    virtual void setGuiRect(const Geometry& rect) { guiRect_ = rect; }

    // ---------------------------------------------------------------------
    // Patchbay geometries

    /// The geometry of one body; a default (-1, -1, 0, 0) for an index past the end.
    /// GUI thread; takes no lock.
    virtual Geometry getGeometry(std::size_t index) const;

    /// Stores a body's geometry, first appending defaults up to the index.
    /// GUI thread; takes no lock.
    virtual void setGeometry(const Geometry& rect, std::size_t index);

    /// Appends a geometry. GUI thread; takes no lock.
    virtual void addGeometry(const Geometry& rect) { geometries_.push_back(rect); }

    /// All geometries, by body index. GUI thread; takes no lock.
    virtual const std::vector<Geometry>& getGeometries() const { return geometries_; }

    /// Replaces all geometries. GUI thread; takes no lock.
    virtual void setGeometries(const std::vector<Geometry>& geometries) { geometries_ = geometries; }

    // ---------------------------------------------------------------------
    // Layout hooks

    /// Before the module is saved; the base clears the modified flag. GUI thread; takes no lock.
    virtual void prepareToSave() { modified_ = false; }
    /// After a whole layout was opened; the base does nothing. GUI thread; takes no lock.
    virtual void layoutLoaded() {}
    /// The module is about to be written as layout text (a layout or group
    /// file, a copied selection, a polyphony voice's clone text), before its
    /// parameters and custom data: a module whose custom data mirrors state
    /// kept elsewhere refreshes it here. The base does nothing.
    /// GUI thread; takes no lock.
    virtual void prepareToWrite() {}
    /// The module was just built from layout text (a layout or group file, a
    /// pasted selection, a cloned polyphony voice): its parameters and custom
    /// data are set and init() has run; addedToLayout() follows. A module whose
    /// state lives in its custom data restores it here. The base does nothing.
    /// GUI thread; takes no lock.
    virtual void customDataRestored() {}
    /// The module was placed in a layout; the base does nothing. GUI thread; takes no lock.
    virtual void addedToLayout() {}
    /// The module left the layout (its add was undone); the base does nothing. GUI thread; takes no lock.
    virtual void removedFromLayout() {}
    /// Processing starts: clear processing state; the base does nothing.
    /// GUI thread; caller holds the engine lock.
    virtual void resetState() {}
    /// Processing stopped: zero the sample and spectral outputs, empty the MIDI
    /// outputs. GUI thread; caller holds the engine lock.
    virtual void clearOutputs();

    /// Whether the module takes part in processing. Any thread; lock-free.
    virtual bool isActive() const { return active_.load(std::memory_order_relaxed); }
    /// An inactive module is skipped by every pull and hands out nothing.
    /// Any thread; lock-free.
    virtual void setActive(bool active) {
        if (active_.exchange(active, std::memory_order_relaxed) != active) noteGraphChanged();
    }

    /// Whether the module changed since it was last saved. GUI thread; takes no lock.
    virtual bool isModified() const { return modified_; }
    /// Sets the modified flag. GUI thread; takes no lock.
    virtual void setModified(bool modified) { modified_ = modified; }

    // ---------------------------------------------------------------------
    // Block pull and processing

    /// Hands out one output channel for the block at timeSamples, processing
    /// the module first when it has not processed that time yet (inputs
    /// pulled, MIDI outputs emptied, MIDI inputs sorted, processing mode
    /// applied). A module asked again while it is pulling (a feedback link)
    /// answers with its previous block. Exactly one out argument is used, by
    /// the channel's kind: sampleOut receives the buffer pointer; midiOut gets
    /// the events appended; magnitudeOut / frequencyOut (tables of
    /// framesPerBlock entries) receive the frame pointers. Answers 0 when the
    /// module is inactive or has no such output channel (nothing is written),
    /// else the block size, kMidiAnswer or the frame length.
    /// Processing thread only; does not allocate.
    virtual int getOutputBuffer(std::uint16_t channelId, std::int64_t timeSamples, float** sampleOut,
                                MidiEventList* midiOut, float** magnitudeOut, float** frequencyOut);

    /// Fills the MIDI inputs from their links for timeSamples and sorts them
    /// by offset; they are not emptied first (clearMidiInputs when used).
    /// Sinks call it in their clock tick. Nothing when inactive. The first
    /// argument is not read. Processing thread only; does not allocate.
    virtual void pullMidiInputs(int unused, std::int64_t timeSamples);

    /// Adds into buffer (block size samples, zeroed by the caller) the sample
    /// output of every producer linked into the input channel; answers the block
    /// size. The module's own pull state is not touched. Sinks call it in their
    /// clock tick. Processing thread only; does not allocate.
    virtual int pullInput(std::uint16_t channelId, std::int64_t timeSamples, float* buffer);

    /// processMidi, processSamples, processMagnitudes, processFrequencies, in
    /// this order, on the module's inputs and outputs. Processing thread only; does not allocate.
    virtual void processAll();

    /// One block of samples: inputs[i] and outputs[i] hold frames samples.
    /// Processing thread only; does not allocate.
    virtual void processSamples(float** inputs, float** outputs, int frames) = 0;
    /// One block of magnitude frames: inputs[i][f] and outputs[i][f] for each
    /// of framesPerBlock frames of frameLength floats. Processing thread only; does not allocate.
    virtual void processMagnitudes(float*** inputs, float*** outputs, int frameLength) = 0;
    /// One block of frequency frames, shaped as for magnitudes. Processing thread only; does not allocate.
    virtual void processFrequencies(float*** inputs, float*** outputs, int frameLength) = 0;
    /// One block of MIDI: the inputs sorted by offset, the outputs empty.
    /// Processing thread only; does not allocate.
    virtual void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) = 0;

    /// Pass-through of samples: outputs zeroed, input i copied to output i for
    /// i below the pass-through count. Processing thread only; does not allocate.
    virtual void passSamples(float** inputs, float** outputs, int frames);
    /// Pass-through of magnitude frames. Processing thread only; does not allocate.
    virtual void passMagnitudes(float*** inputs, float*** outputs, int frameLength);
    /// Pass-through of frequency frames. Processing thread only; does not allocate.
    virtual void passFrequencies(float*** inputs, float*** outputs, int frameLength);
    /// Pass-through of MIDI: outputs emptied, input i's events appended to output i.
    /// Processing thread only; does not allocate.
    virtual void passMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs);

    /// One-time set-up before first use: allocateChannels(), then apply the
    /// parameters. False when the module cannot run. GUI thread; takes the engine lock.
    virtual bool init() = 0;

    /// The processing mode. Any thread; lock-free.
    ProcessingMode getProcessingMode() const { return processingMode_.load(std::memory_order_relaxed); }

    /// Stores the mode, sets parameter -2 to it and notifies its links, and asks
    /// for a patchbay redraw. GUI thread; takes no lock.
    void setProcessingMode(ProcessingMode mode);

    // ---------------------------------------------------------------------
    // Compiled block schedule

    /// A number that every change to what a pull walks moves on: input links,
    /// link counts, channels, activity. Any thread; lock-free.
    static std::uint64_t graphVersion();

    /// Moves the graph version on (the changes above do it themselves).
    /// Any thread; lock-free.
    static void noteGraphChanged();

    /// Brings the block schedules up to the graph: every module that pulls its
    /// own inputs (one with input links and no linked outputs, such as a sink or
    /// a group's output connector, or one whose pull asked for a schedule) whose
    /// schedule is missing or stale gets one compiled here and swapped in under
    /// the engine lock; the old one is freed after. Until then such a module's
    /// pull runs recursively, as it always did. Called when processing starts
    /// and from the GUI thread's idle time. GUI thread; takes the engine lock.
    static void refreshBlockSchedules();

    /// Clears every module's pull marks. A pull leaves its marks as it found them
    /// even when a block throws, but a processor fault jumps out of the block past
    /// that; processing calls this when it starts again, when no pull runs.
    /// GUI thread; caller holds the engine lock.
    static void clearPullMarks();

    /// True when the module holds a schedule compiled for the graph as it is.
    /// GUI thread; takes no lock.
    bool hasCurrentBlockSchedule() const;
    /// The compiled block schedule, current or stale, or null. GUI thread; takes no lock.
    const BlockSchedule* getBlockSchedule() const { return schedule_.get(); }

    /// Time value of the last completed pull (-1 before the first). Processing thread only; does not allocate.
    std::int64_t getLastTime() const { return doneTime(); }
    /// Time value of the pull under way, kept after it ends. Processing thread only; does not allocate.
    std::int64_t getCurrentTime() const {
        const std::int64_t skipped = skippedTime();
        return skipped > currentTime_ ? skipped : currentTime_;
    }
    /// True while the module pulls its inputs and processes. Any thread; lock-free.
    bool isPulling() const { return pulling_.load(std::memory_order_relaxed); }

    /// Whether the rows the module hands out for its sample outputs may be other
    /// than getSampleOutputs() from block to block (a group's input connector
    /// handing out the rows the group was fed): a schedule must not keep them.
    /// Any thread; lock-free.
    bool handsOutMovingRows() const { return sampleHandOut_ != nullptr; }

    // ---------------------------------------------------------------------
    // Channels

    /// Builds the channel records and buffers from the channel counts with the
    /// block size, FFT size and frames per block of the moment; previous
    /// channels are released. New buffers are built first and swapped in under
    /// the engine lock. False (after "BAD <buffer> ALLOC!" on standard output)
    /// when a buffer cannot be had or a side has more channels than 16-bit ids
    /// can number; the module then has no channels.
    /// GUI thread; takes the engine lock.
    bool allocateChannels();

    /// Changes the channel counts and rebuilds the channels as allocateChannels
    /// does; the counts and the new buffers are swapped in together under the
    /// engine lock, so a block never sees counts that do not fit the buffers.
    /// On failure the new counts stay and the module has no channels. Links of
    /// the parent group whose channels no longer fit come down in the same
    /// hold of the lock. Groups, connectors and the placeholder module change
    /// their counts this way. GUI thread; takes the engine lock.
    bool changeChannelCounts(const ChannelCounts& counts);

    /// Releases every channel buffer and empties both channel lists; the counts stay.
    /// GUI thread; takes the engine lock.
    void freeChannels();

    /// The channel counts. GUI thread; takes no lock.
    const ChannelCounts& getChannelCounts() const { return channelCounts_; }
    /// The pass-through counts fixed by allocateChannels. GUI thread; takes no lock.
    const PassCounts& getPassCounts() const { return passCounts_; }

    /// The input channel records, in channel-id order. GUI thread; takes no lock.
    const std::vector<ChannelInfo>& getInputChannels() const { return store_.inputs; }
    /// The output channel records, in channel-id order. GUI thread; takes no lock.
    const std::vector<ChannelInfo>& getOutputChannels() const { return store_.outputs; }

    /// Replaces the long name of a channel (modules name their channels in
    /// init()); false for an unknown id. GUI thread; takes the engine lock.
    bool setChannelLongName(bool inputSide, std::uint16_t channelId, const std::string& longName);

    /// The channel id of the n-th channel (from 0) of the kind met when scanning
    /// the chosen side from position start on; -1 when there is none.
    /// GUI thread; takes no lock.
    int findChannel(ChannelType kind, int n, bool inputSide, int start) const;

    /// Samples per block of the channel buffers. Any thread; lock-free.
    int getBlockSize() const { return store_.blockSize; }
    /// Floats per spectral frame (FFT size / 2 + 2). Any thread; lock-free.
    int getFrameLength() const { return store_.frameLength; }
    /// Spectral frames per block. Any thread; lock-free.
    int getFramesPerBlock() const { return store_.framesPerBlock; }

    /// Sample input pointers: a producer's buffer (one link), the own row the
    /// links are summed into (two or more), or, unlinked or fed by an inactive
    /// producer, the shared read-only row of zeros (the own row, zeroed, for a
    /// module that writes its own inputs). Processing thread only; does not allocate.
    float** getSampleInputs() { return store_.sampleInPointers.data(); }
    /// The module's own row of a sample input, or null when it has none: a
    /// module whose writesOwnSampleInputs() answers true has one for every
    /// sample input, any other one only for an input with two or more links.
    /// Processing thread only; does not allocate.
    float* getOwnSampleInput(std::uint32_t index) { return store_.sampleInRows[index]; }

    /// Whether the module writes into its own sample input rows (a sink pulling
    /// into them with pullInput), so that it needs one for every sample input,
    /// linked or not; asked when the channels are built. The base answers false:
    /// a sample input then has an own row only while two or more links are
    /// summed into it, and processSamples must not write into its inputs.
    /// GUI thread; takes no lock.
    virtual bool writesOwnSampleInputs() const { return false; }
    /// Sample output rows. Processing thread only; does not allocate.
    float** getSampleOutputs() { return store_.sampleOutRows; }
    /// MIDI input lists. Processing thread only; does not allocate.
    std::vector<MidiEventList>& getMidiInputs() { return store_.midiIn; }
    /// MIDI output lists. Processing thread only; does not allocate.
    std::vector<MidiEventList>& getMidiOutputs() { return store_.midiOut; }
    /// Magnitude input frame tables [channel][frame]. Processing thread only; does not allocate.
    float*** getMagnitudeInputs() { return store_.magnitudeInTables.data(); }
    /// Magnitude output frames [channel][frame]. Processing thread only; does not allocate.
    float*** getMagnitudeOutputs() { return store_.magnitudeOutFrames; }
    /// Frequency input frame tables [channel][frame]. Processing thread only; does not allocate.
    float*** getFrequencyInputs() { return store_.frequencyInTables.data(); }
    /// Frequency output frames [channel][frame]. Processing thread only; does not allocate.
    float*** getFrequencyOutputs() { return store_.frequencyOutFrames; }

    /// Whether some sample or spectral input sums two or more links into its
    /// own row, which the next pull starts from zero again. Processing thread only; does not allocate.
    bool hasSummedInputs() const { return store_.summedInputs != 0; }

    /// Per-block facts a kernel may use (opt-in: a module that ignores them works
    /// as before). True when at least one link feeds sample input `index`; an
    /// unlinked input reads as a row of zeros. Processing thread only; does not allocate.
    bool isSampleInputLinked(std::uint32_t index) const {
        return index < store_.sampleInCount && store_.inputs[index].linkCount > 0;
    }

    /// True when every sample of sample input `index` holds one value for the
    /// block being processed: an unlinked input, or one fed only by outputs that
    /// say so (isSampleOutputConstant) or by inactive producers. Set by the pull
    /// before processSamples; a kernel may then read element 0 and compute its
    /// coefficients once. Processing thread only; does not allocate.
    bool isSampleInputConstant(std::uint32_t index) const {
        return index < store_.sampleInCount && store_.sampleInConstant[index] != 0;
    }

    /// Whether sample output `channelId` holds one value over every block
    /// (a constant source); the base answers false. Producers of such outputs
    /// override it so that their consumers can skip per-sample work.
    /// Processing thread only; does not allocate.
    virtual bool isSampleOutputConstant(std::uint16_t /*channelId*/) const { return false; }

    /// Whether isSampleOutputConstant may answer otherwise from one block to the
    /// next (a group's input connector passing on what its group was fed): a
    /// compiled schedule then asks it each block instead of keeping its answer.
    /// The base: false. Any thread; lock-free.
    virtual bool steadinessVaries() const { return false; }

    /// Whether the module's block depends on nothing but its inputs, its own
    /// state and its parameters, and touches nothing else, so that a block
    /// schedule may run it anywhere after its producers (the base: false, the
    /// module keeps its place in the pull order). Any thread; lock-free.
    virtual bool runsInAnyOrder() const { return false; }

    /// Whether the module may draw from state shared with others (the
    /// program-wide generator): a schedule that moves modules keeps such
    /// modules in their pull order among themselves (the base: false).
    /// Any thread; lock-free.
    virtual bool drawsFromSharedState() const { return false; }

    /// A tag shared by the modules of one class whose blocks can be processed
    /// side by side (processSideBySide), or null (the base). It stays the same for
    /// the module's life: a block schedule asks it once, when it is compiled.
    /// Any thread; lock-free.
    virtual const void* sideBySideKind() const { return nullptr; }

    /// Processes the blocks of `count` modules of this module's side-by-side
    /// kind (this one first), their inputs already pulled, and sets handled[i]
    /// for each one it processed; the caller processes the others one by one
    /// as usual. The base handles none. Processing thread only; does not allocate.
    virtual void processSideBySide(Gizmol* const* /*modules*/, int /*count*/, bool* /*handled*/) {}

    /// Zero the own sample input rows. Processing thread only; does not allocate.
    void clearSampleInputs();
    /// Zero every own magnitude input frame. Processing thread only; does not allocate.
    void clearMagnitudeInputs();
    /// Zero every own frequency input frame. Processing thread only; does not allocate.
    void clearFrequencyInputs();
    /// Empty every MIDI input list. Processing thread only; does not allocate.
    void clearMidiInputs();
    /// Zero every sample output. Processing thread only; does not allocate.
    void clearSampleOutputs();
    /// Empty every MIDI output list. Processing thread only; does not allocate.
    void clearMidiOutputs();

    // ---------------------------------------------------------------------
    // Links (the group calls these under its own engine-lock scope)

    /// Records a link into this module: a copy of the description, the
    /// producer and both channel ids; marks the module modified. The group
    /// counts the link at both ends afterwards. GUI thread; takes the engine lock.
    void addInputLink(Gizmol* producer, const LinkDescription& link);

    /// Drops every input link equal to the description; marks the module
    /// modified. GUI thread; takes the engine lock.
    void removeInputLink(const LinkDescription& link);

    /// The input links, in the order they were added. GUI thread; caller holds the engine lock.
    const std::vector<InputLink>& getInputLinks() const { return inputLinks_; }

    /// One more link into the input channel: the first calls
    /// firstInputLinked; the second gives the input a zeroed own buffer that
    /// the pull sums into from now on (a sample input's row is allocated here,
    /// before the lock is taken; when it cannot be had, "BAD _sampleIn ALLOC!"
    /// is printed and the input reads silence). GUI thread; takes the engine lock.
    virtual void inputLinked(std::uint16_t channelId);

    /// One link fewer into the input channel (never below 0): back to one link
    /// a sample input gives up the own row it summed into (the next pull reads
    /// the remaining producer in place); the last calls lastInputUnlinked and
    /// points the input at silence again. GUI thread; takes the engine lock.
    virtual void inputUnlinked(std::uint16_t channelId);

    /// One more link out of the output channel; the first calls firstOutputLinked.
    /// GUI thread; takes the engine lock.
    virtual void outputLinked(std::uint16_t channelId);

    /// One link fewer out of the output channel; the last calls lastOutputUnlinked.
    /// GUI thread; takes the engine lock.
    virtual void outputUnlinked(std::uint16_t channelId);

    /// Links into an input channel (0 without any). GUI thread; takes no lock.
    std::int32_t getInputLinkCount(std::uint16_t channelId) const;
    /// Links out of an output channel (0 without any). GUI thread; takes no lock.
    std::int32_t getOutputLinkCount(std::uint16_t channelId) const;

    /// Hooks on the first and last link of a channel; the base does nothing.
    /// GUI thread; caller holds the engine lock.
    virtual void firstInputLinked(std::uint16_t channelId) {}
    /// GUI thread; caller holds the engine lock.
    virtual void lastInputUnlinked(std::uint16_t channelId) {}
    /// GUI thread; caller holds the engine lock.
    virtual void firstOutputLinked(std::uint16_t channelId) {}
    /// GUI thread; caller holds the engine lock.
    virtual void lastOutputUnlinked(std::uint16_t channelId) {}

    // ---------------------------------------------------------------------
    // Capabilities and custom data

    /// True when every bit of the mask is set. Any thread; lock-free.
    virtual bool hasCapability(std::uint32_t mask) const { return (capabilities_ & mask) == mask; }
    /// The capability bits. Any thread; lock-free.
    std::uint32_t getCapabilities() const { return capabilities_; }

    /// Stores a named text saved with the module, replacing an earlier one;
    /// the modified flag is not touched. GUI thread; takes no lock.
    virtual void setCustomData(const std::string& name, const std::string& value);
    /// The text stored under the name; false (value untouched) when absent.
    /// GUI thread; takes no lock.
    virtual bool getCustomData(const std::string& name, std::string& value) const;
    /// The names present, in ascending byte order. GUI thread; takes no lock.
    virtual std::vector<std::string> getCustomDataNames() const;
    /// Removes one named text; false when absent. GUI thread; takes no lock.
    bool removeCustomData(const std::string& name);
    /// Empties the custom data. GUI thread; takes no lock.
    void clearCustomData() { customData_.clear(); }

    // ---------------------------------------------------------------------
    // Parameter-source side

    /// The module's reaction to a parameter change (-1: all). The base applies
    /// -2 to the processing mode and asks for a patchbay redraw; module classes
    /// override it and call it. Processing thread only; does not allocate
    /// (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// The ParameterSource setters, followed on success by the editor's
    /// onParameterChanged. Processing thread only; does not allocate (real and
    /// boolean values; the GUI thread calls them too).
    bool setParameter(int id, const Parameter& from) override;
    bool setParameterBool(int id, bool value) override;
    bool setParameterString(int id, const std::string& value) override;
    bool setParameterInt(int id, int value) override;
    bool setParameterFloat(int id, float value) override;
    bool setParameterEnabled(int id, bool enabled) override;

    /// The linkable (exportable) parameters, ascending by id; a module without
    /// capability ProcessingMode first loses its parameter -2 for good.
    /// GUI thread; takes the engine lock.
    void getLinkableParameters(std::vector<Parameter*>& out) override;
    void getExportableParameters(std::vector<Parameter*>& out) override;

    /// TEST ONLY: makes the n-th next buffer allocation of allocateChannels
    /// fail (1: the next one; 0: none). GUI thread; takes no lock.
    static void failAllocationForTests(int n);

protected:
    // ---------------------------------------------------------------------
    // Blocks that change nothing
    //
    // A module whose block, fed what it was fed before, would write the same
    // rows and emit no MIDI can say so, and its blocks are then skipped (only
    // the pull's bookkeeping is done) until something may change: a producer
    // of one of its inputs changed an output since, a parameter or the
    // processing mode changed, the graph changed (links, channels, activity)
    // or processing started again. A producer counts as unchanged only when
    // it keeps track of its changes (trackOutputChanges) and is done with the
    // block: any other producer wakes the module every block.
    //
    // A compiled schedule keeps what it found of such a module in its own
    // records (BlockSchedule::HeldRecord) and skips it in later walks without
    // reading it, only writing its pull times, while the program-wide wake
    // count (wakeCount) stays where it was and its producers are skipped too
    // or unchanged. So whatever may end a module's stillness outside its
    // inputs wakes it (wakeUp), and a changed mode moves that count on.

    /// From construction on, the module records the last block that changed
    /// one of its outputs: every processed block does, unless it calls
    /// keepOutputs(); a skipped block changes nothing. GUI thread; takes no lock.
    void trackOutputChanges() { tracksChanges_ = true; }
    /// The block being processed leaves every output as the previous block
    /// left it and emits no MIDI (its MIDI outputs stay empty).
    /// Processing thread only; does not allocate.
    void keepOutputs() { outputsKept_ = true; }
    /// The next blocks, fed as this one, would change no output and emit no
    /// MIDI: they may be skipped. Call it before reading the settings the
    /// block depends on (a parameter changed after that wakes the module).
    /// Cleared at the start of every processed block. A module fed through more
    /// than four links is not skipped. Processing thread only; does not allocate.
    void holdStill();
    /// Something the module's blocks depend on changed outside its inputs and
    /// parameters' own notification: the next block is processed. Waking a module
    /// that holds still also moves the program-wide wake count on (wakeCount).
    /// Any thread; lock-free.
    void wakeUp();
    /// The last block the module processed rather than skipped (-1 before the
    /// first). Processing thread only; does not allocate.
    std::int64_t getLastProcessedTime() const { return lastProcessedTime_; }

    /// The input half of a pull, for groups and connectors: with the pull's
    /// gating, pulls the input links, empties the MIDI outputs and sorts the
    /// MIDI inputs, then records the time; nothing is processed or handed out.
    /// False when gated (inactive, same time, or pulling).
    /// Processing thread only; does not allocate.
    bool pullInputHalf(std::int64_t timeSamples);

    /// Walks the compiled schedules of `count` pulling modules (at most
    /// maxWalkedTogether) as one, for modules that share nothing (the voices
    /// of a polyphony adapter): step k of every walk before step k + 1 of any,
    /// and the modules of one side-by-side kind at step k run side by side.
    /// Done only when every schedule is current, sees its groups processing,
    /// has no feedback (begin steps), and each of its modules runs in any
    /// order, at most one of them drawing from shared state, at the same step
    /// in every walk (so such draws keep their order). Then every walk counts
    /// as done for the block and true is returned; otherwise nothing is done
    /// and each root pulls as before. With rootRows (count entries), a walk
    /// done whole leaves its schedule's rootSampleRows there (with their count
    /// in rootRowCounts), read while the walks begin; any other walk leaves
    /// null and 0: its root gathers its inputs with its own pull.
    /// Processing thread only; does not allocate.
    static bool walkBlockSchedulesTogether(Gizmol* const* roots, int count, std::int64_t timeSamples,
                                           const float* const** rootRows = nullptr,
                                           std::size_t* rootRowCounts = nullptr);
    /// The most schedules walkBlockSchedulesTogether takes at once.
    static constexpr int maxWalkedTogether = 64;

    /// A count that moves on whenever a module holding still may have to process
    /// its next block for a reason other than its inputs: a wake (wakeUp, a
    /// parameter changed), a processing mode changed, processing started again. A
    /// block schedule skips a module that held still without reading it as long
    /// as this count and its producers stay as they were. Any thread; lock-free.
    static std::uint64_t wakeCount();

    /// Adds `sourceCount` rows of `frames` samples into target, for each
    /// sample in row order (the very sums of adding them one after another),
    /// several rows per pass over target, in wide registers where the
    /// processor has them. Processing thread only; does not allocate.
    static void addRowsInto(float* target, const float* const* sources, int sourceCount, int frames);

    /// Set by the module class's constructor, read by allocateChannels.
    ChannelCounts channelCounts_;
    /// Set by the module class's constructor.
    GuiKind guiKind_ = GuiKind::Generic;
    /// Set by the module class's constructor (and by groups as children come and go).
    std::uint32_t capabilities_ = GizmolCapability::MidiLearn | GizmolCapability::ProcessingMode;
    /// Set by the module class's constructor (setNamePrefix marks the module modified).
    std::string namePrefix_;

private:
    /// Everything allocateChannels builds, so that a rebuild swaps it whole.
    struct ChannelStore {
        // What every block reads comes first (see the members below).
        int blockSize = 0;
        int frameLength = 0;
        int framesPerBlock = 0;
        std::uint32_t summedInputs = 0;  // sample and spectral inputs with two or more links
        std::uint32_t sampleInCount = 0, magnitudeInCount = 0, frequencyInCount = 0;
        std::uint32_t sampleOutCount = 0, magnitudeOutCount = 0, frequencyOutCount = 0;
        std::vector<float*> sampleInPointers;
        std::vector<std::uint8_t> sampleInConstant;  // per sample input: one value this block
        std::vector<MidiEventList> midiIn;
        std::vector<MidiEventList> midiOut;
        float** sampleOutRows = nullptr;
        float*** magnitudeOutFrames = nullptr;
        float*** frequencyOutFrames = nullptr;
        std::vector<float**> magnitudeInTables;
        std::vector<float**> frequencyInTables;

        std::vector<ChannelInfo> inputs;
        std::vector<ChannelInfo> outputs;
        float* zeros = nullptr;  // zeroRow's floats
        // Own rows per sample input, or null: all of them, from sampleInBlock, for a module that
        // writes its inputs; else one allocated on its own for each input summing two or more links.
        std::vector<float*> sampleInRows;
        float** sampleInBlock = nullptr;
        std::shared_ptr<const SharedZeroRow> zeroRow;  // what unlinked sample inputs read
        // Own frames per spectral input ([frame] -> frameLength floats, one block), or null: only
        // inputs summing two or more links have them; the others read frameZeros or a producer's.
        std::vector<float**> magnitudeInFrames;
        std::vector<float*> magnitudeInPointerStore;
        std::vector<float**> frequencyInFrames;
        std::vector<float*> frequencyInPointerStore;
        std::shared_ptr<const SharedZeroRow> frameZeroRow;  // what unlinked spectral inputs read
        float* frameZeros = nullptr;

        std::vector<float*> magnitudeScratch;
        std::vector<float*> frequencyScratch;

        void release();
    };

    friend class GroupConnector;
    friend class BlockSchedule;
    // Runs the compiled schedule for the block when it is current and not walked yet.
    void walkBlockSchedule(std::int64_t timeSamples);
    // The steps of a schedule: mark as pulling; process as the pull would.
    void beginScheduledPull(std::int64_t timeSamples);
    // True when the module was found holding still (staysStill) and skipped.
    bool runScheduledPull(std::int64_t timeSamples, const BlockSchedule& schedule, const BlockSchedule::Step& step);
    // Runs step k of the schedule's walk, a step that keeps a held record: skipped on the record
    // alone when it allows (skipHeldStep), else pulled and the record brought up to date. True
    // when the module is done with the block.
    static bool runHeldStep(std::int64_t timeSamples, const BlockSchedule& schedule, std::size_t k);
    // Skips step k without reading its module when its record shows it holding still since a
    // walk of the wake count of now and its producers unchanged since. The first skip binds the
    // module to the record and writes its pull's times; later skips write only the record.
    static bool skipHeldStep(std::int64_t timeSamples, const BlockSchedule& schedule, std::size_t k);

    // Runs count run steps of one side-by-side kind: every input taken first, then the blocks.
    // (Each step is read with the schedule it belongs to.)
    static void runSideBySide(const BlockSchedule* const* schedules, const BlockSchedule::Step* const* steps,
                              int count, std::int64_t timeSamples);
    // The inputs of a scheduled step: its resolved rows, or its links pulled.
    void takeInputs(std::int64_t timeSamples, const BlockSchedule& schedule, const BlockSchedule::Step& step);
    // What follows taking the inputs in a pull: MIDI lists, processing, the pull's bookkeeping.
    void finishPulledBlock(std::int64_t timeSamples);
    // The pull's bookkeeping for a block skipped (staysStill).
    void finishStillBlock(std::int64_t timeSamples);
    // Whether the block at timeSamples may be skipped, its inputs not even taken (see holdStill).
    bool staysStill(std::int64_t timeSamples) const;
    // Whether the module, done with the block at timeSamples, emitted no MIDI in it as far as
    // it keeps track (false: it may have).
    bool emittedNothing(std::int64_t timeSamples) const {
        return tracksChanges_ && doneTime() == timeSamples && lastChange_ != timeSamples &&
               !pulling_.load(std::memory_order_relaxed);
    }
    // The processing half of a pull (pulling_ already set, currentTime_ stored).
    void processPulledBlock(std::int64_t timeSamples);
    // The last block skipped on the held record the module is bound to (a schedule's walk skips
    // a bound module without writing its times), or -1. Processing thread only.
    std::int64_t skippedTime() const {
        return skipRecord_ && skipVersion_ == graphVersion() ? skipRecord_->skippedAt : -1;
    }
    // The last block the module is done with: the pull's own time, or a later skip.
    std::int64_t doneTime() const {
        const std::int64_t skipped = skippedTime();
        return skipped > lastTime_ ? skipped : lastTime_;
    }
    // Binds the module to a held record of the schedule at graphVersion (see skipHeldStep).
    void bindSkipRecord(BlockSchedule::HeldRecord& record, std::uint64_t graphVersion);
    // Unbinds the module from its held record, if any: its own times count again.
    void dropSkipRecord() {
        if (!skipRecord_) return;
        if (skipVersion_ == graphVersion()) skipRecord_->bound = false;
        skipRecord_ = nullptr;
    }
    // Unbinds the module if it is bound to that record.
    void dropSkipRecord(const BlockSchedule::HeldRecord& record) {
        if (skipRecord_ == &record) skipRecord_ = nullptr;
    }
    bool rebuildChannels(const ChannelCounts& counts);
    void pullLinks(std::int64_t timeSamples);
    void sortMidiInputs();
    void applyProcessingMode();
    void zeroSummedInputs();
    int handOut(std::uint16_t channelId, float** sampleOut, MidiEventList* midiOut, float** magnitudeOut,
                float** frequencyOut);
    void muteOutputs();
    void zeroOwnInput(const ChannelInfo& channel);
    void pointInputAtOwnBuffer(const ChannelInfo& channel);
    // The own frames of a spectral input (null for MIDI and samples).
    float*** ownFrames(ChannelType type, std::uint32_t u);
    // What sample input u reads as silence: the shared zeros, or the own row of a module writing its inputs.
    float* silentRow(std::uint32_t u) const { return store_.sampleInBlock ? store_.sampleInRows[u] : store_.zeros; }
    void notifyEditor(bool changed, int id);
    void dropProcessingModeParameter();

    // What every block reads and writes comes first, together, so that a block touches
    // few cache lines of the module; what only the GUI thread uses follows.
    std::atomic<bool> pulling_{false};
    std::atomic<bool> active_{true};
    std::atomic<bool> still_{false};  // holdStill() in the last processed block, nothing changed since
    bool tracksChanges_ = false;      // lastChange_ is kept (trackOutputChanges)
    std::atomic<ProcessingMode> processingMode_{ProcessingMode::Process};
    std::int64_t lastTime_ = -1;
    std::int64_t currentTime_ = -1;
    // The held record standing in for the times while a schedule skips the module, and that
    // schedule's graph version (the record is read only while the graph is still at it).
    BlockSchedule::HeldRecord* skipRecord_ = nullptr;
    std::uint64_t skipVersion_ = 0;
    std::int64_t scheduledBeginTime_ = -1;  // the block a begin step marked the module pulling for
    std::int64_t lastProcessedTime_ = -1;   // the last block processed, not skipped
    std::int64_t lastChange_ = -1;          // the last block that changed an output (tracksChanges_ only)
    std::uint64_t stillVersion_ = 0;        // the graph version holdStill() was declared under
    // The scheduled step whose resolved rows the sample inputs hold, and its schedule's graph
    // version (null: taken otherwise since): taking them again writes nothing new.
    const BlockSchedule::Step* inputsTakenBy_ = nullptr;
    std::uint64_t inputsTakenVersion_ = 0;
    bool outputsKept_ = false;              // keepOutputs() in the block under way
    std::uint8_t stillProducerCount_ = 0;   // the producers of the input links when holdStill() was declared
    static constexpr std::uint8_t maxStillProducers = 4;
    const Gizmol* stillProducers_[maxStillProducers] = {};
    std::unique_ptr<BlockSchedule> schedule_;
    PassCounts passCounts_;
    std::vector<InputLink> inputLinks_;
    ChannelStore store_;
    // Set by a group's input connector only: per sample output, a row handed out in place
    // of the own one (null: the own row), valid for the graph version sampleHandOutVersion_.
    float* const* sampleHandOut_ = nullptr;
    std::uint64_t sampleHandOutVersion_ = 0;

    std::vector<Geometry> geometries_;
    Geometry guiRect_{-1.0f, -1.0f, -1.0f, -1.0f};
    std::string id_;
    std::string typeId_;
    std::unique_ptr<GizmolGUI> editor_;
    bool editorTakesIdle_ = false;  // the editor was registered with the GuiIdleGenerator here
    bool modified_ = false;
    std::map<std::string, std::string> customData_;
    std::map<std::uint16_t, std::int32_t> outputLinkCounts_;
    std::map<std::uint16_t, std::int32_t> inputLinkCounts_;
    GizmolGroup* parent_ = nullptr;
    std::atomic<bool> scheduleWanted_{false};  // the pull found no current schedule
};

/// The registry of live modules by unique id.
using GizmolRegistry = std::map<std::string, Gizmol*>;

/// The process-wide registry: constructors enter their module, setId moves
/// it, destructors remove it. GUI thread; takes no lock.
GizmolRegistry& gizmolRegistry();

/// The live module with that unique id, or null. GUI thread; takes no lock.
Gizmol* findGizmolById(const std::string& id);

/// A new id "UID_<n>" not in the registry, n counting up from the counter
/// (64-bit, set at program start to the time in whole seconds).
/// GUI thread; takes no lock.
std::string generateUniqueId();

/// The number the next generateUniqueId tries first. GUI thread; takes no lock.
std::int64_t uniqueIdCounter();

/// Sets the number the next generateUniqueId tries first (start-up and tests).
/// GUI thread; takes no lock.
void setUniqueIdCounter(std::int64_t next);

/// Set from any thread when the patchbay should redraw (a processing mode
/// changed); the patchbay's GUI idle handler clears it after drawing.
extern std::atomic<bool> patchbayRedrawRequested;

}  // namespace sarnox
