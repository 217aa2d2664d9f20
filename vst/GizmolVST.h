// GizmolVST, the module that hosts one VST 2 plug-in library: loading, identity, reports and closing.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"
#include "engine/GuiIdleListener.h"
#include "engine/NonGuiIdleListener.h"
#include "engine/SyncSource.h"
#include "engine/TimerRectifier.h"
#include "platform/DynamicLibrary.h"
#include "platform/VstAbi.h"
#include "vst/PluginReports.h"
#include "vst/VstEditorWindow.h"
#include "vst/VstFileSelection.h"

namespace sarnox {

/// The canDo texts asked of a plug-in when it loads, by position; the host
/// uses the first six.
enum class PluginCanDo : int {
    SendVstEvents = 0,
    SendVstMidiEvent = 1,
    SendVstTimeInfo = 2,
    ReceiveVstEvents = 3,
    ReceiveVstMidiEvent = 4,
    ReceiveVstTimeInfo = 5,
};

/// A module that hosts one VST 2 plug-in library.
///
/// The VST factory makes one per placed plug-in; init() (loadPlugin) loads
/// the library, checks that it holds a VST 2 effect, opens and starts the
/// plug-in, asks what it can do and takes its channels. Every call into the
/// plug-in while loading and closing runs through callPlugin (fault guard,
/// floating-point environment kept): a plug-in that fails there is reported
/// and left inactive, and the program goes on. The host callback
/// (hostCallback) finds the module through the effect's `user` field and
/// forwards the requests it cannot answer alone to the virtual operations below.
///
/// After loadPlugin the module is in one of four states:
/// - missing file: init false, no channels, GUI kind None;
/// - no plug-in (library does not load, no entry point, null effect, or a
///   plug-in call failed while loading): init false, library released, inactive;
/// - failed identity (wrong magic or identify answer): init true, inactive,
///   library released and no effect;
/// - active: the plug-in is open and resumed, channels built, the module is
///   one of the clock's listeners.
/// Destroying the module (closePlugin) takes it out of processing under the
/// engine lock, then closes the plug-in and unloads the library.
// The module's name and the tempo source's name are two NamedObjects (the
// source's is a virtual base); setName keeps them equal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class GizmolVST : public Gizmol,
                  public SyncSource,
                  public ClockListener,
                  public GuiIdleListener,
                  public NonGuiIdleListener {
public:
    /// The engine's channel limit: a plug-in's counts are capped here.
    static constexpr std::int32_t kMaxChannels = 256;
    /// The canDo texts asked at load.
    static constexpr int kProbedCanDoCount = 23;
    /// MIDI events sent to the plug-in in one block at most.
    static constexpr int kMaxEventsToPlugin = 554;
    /// MIDI events taken from the plug-in in one process call at most.
    static constexpr int kMaxEventsFromPlugin = 101;
    /// The "/VST/Refresh" default, used also for values outside 1 to 30.
    static constexpr int kDefaultRefreshRate = 10;

    /// typeId: the plug-in's four-character id text; namePrefix: its catalog
    /// name; vendorText: the text printed after " by " in reports; pluginPath:
    /// the library file. Inactive, no channels, GUI kind Generic; the library
    /// is not touched. GUI thread; takes the engine lock.
    GizmolVST(const std::string& typeId, const std::string& namePrefix, const std::string& vendorText,
              const std::string& pluginPath);

    /// Runs closePlugin. GUI thread; takes the engine lock.
    ~GizmolVST() override;

    /// loadPlugin(). GUI thread; takes the engine lock.
    bool init() override { return loadPlugin(); }

    /// Loads, checks, opens and shapes the plug-in (see the class comment).
    /// False when the file is missing or holds no usable plug-in; true when it
    /// is active and also when it failed the identity check. Called once.
    /// GUI thread; takes the engine lock.
    bool loadPlugin();

    /// Takes the module out of processing (inactive, off the clock) under the
    /// engine lock, clears the effect's `user` field, then, guarded, closes the
    /// plug-in and unloads the library; a failure there shows "VST Plugin
    /// Error". Nothing when no library is loaded; safe to call twice.
    /// GUI thread; takes the engine lock.
    void closePlugin();

    // ---------------------------------------------------------------------
    // Identity

    /// The id the plug-in is told it is: custom data "uniqueID" when it has
    /// exactly four characters, else the type id, as four characters with the
    /// first in the most significant byte (shorter texts are padded with 0).
    /// Any thread; lock-free once loading ended.
    virtual std::int32_t currentId() const;

    /// The four-character id text of a plug-in id: each byte that is not a
    /// printable character becomes "_". Any thread; lock-free.
    static std::string idText(std::int32_t uniqueId);

    /// Stores a named text; "uniqueID" also sets the id currentId answers.
    /// GUI thread; takes no lock.
    void setCustomData(const std::string& name, const std::string& value) override;

    /// The plug-in's effect record, or null. Any thread; lock-free.
    AEffect* getEffect() const { return effect_; }

    /// The library file. Any thread; lock-free.
    const std::string& getPluginPath() const { return pluginPath_; }

    /// True when the module stands for one member of a shell library.
    /// GUI thread; takes no lock.
    bool isShellMember() const { return shellMember_; }

    /// The parameter count accepted at load. Any thread; lock-free.
    std::int32_t getNumParams() const { return numParams_; }

    /// Whether the plug-in answered the canDo text at that position (0 to 22)
    /// with more than 0 (a time-info request may set ReceiveVstTimeInfo later).
    /// Any thread; lock-free.
    bool canDo(PluginCanDo which) const { return canDo(static_cast<int>(which)); }
    bool canDo(int position) const;

    /// The effect-idle and editor-idle rate in calls per second, from
    /// "/VST/Refresh" when loaded. GUI thread; takes no lock.
    int getRefreshRate() const { return refreshRate_; }

    /// Reads "/VST/Refresh" (default 10); outside 1 to 30 logs "VST Refresh
    /// key was out of bounds which are [1;30] defaulting to10" and answers 10.
    /// GUI thread; takes no lock.
    static int readRefreshRate();

    // ---------------------------------------------------------------------
    // Reports

    /// Reports plug-in misbehaviour: "VST: <prefix> <text>" written to the
    /// log once per module and text, and with toStatus set shown as the main
    /// window's status text (on the GUI thread). Any thread; lock-free inside
    /// a block (the text goes through ProcessingLog).
    virtual void logMessage(bool toStatus, const char* text);

    // ---------------------------------------------------------------------
    // Requests forwarded by the host callback. Any thread (the plug-in's
    // choice); none of them locks. Processing, editor and parameter work
    // complete them.

    /// The plug-in changed parameter index to value (audioMasterAutomate).
    /// Indices outside the plug-in's parameters are ignored. On the GUI thread
    /// outside a block the module's parameter takes the value and passes it along its links
    /// without sending it back to the plug-in; from anywhere else the value
    /// waits in a lock-free slot for the next GUI idle broadcast (the latest
    /// value of an index wins). Any thread; lock-free off the GUI thread.
    virtual void automate(std::int32_t index, float value);
    /// Whether a pin is connected, answered in the plug-in's convention (0: connected).
    virtual std::intptr_t pinConnected(std::int32_t index, std::intptr_t isInput) { return 0; }
    /// MIDI events from the plug-in (audioMasterProcessEvents); 1 when taken.
    /// Taken only during the module's own process call on the processing
    /// thread, from a plug-in that declared "sendVstMidiEvent"; a null list,
    /// a negative count, null entries and events shorter than a MIDI event are
    /// refused; at most kMaxEventsFromPlugin per call; offsets outside the
    /// block are clamped into it. Each misbehaviour is reported once.
    /// Any thread; lock-free.
    virtual std::intptr_t receiveEventsFromPlugin(VstEvents* events);
    /// The plug-in's transport (audioMasterSetTime): the record is copied at
    /// once (the plug-in's pointer is not kept). 1 when taken; 0 for a null
    /// record ("sent a crap VstTimeInfo struct") and for a plug-in that did
    /// not declare "sendVstTimeInfo" (reported). Any thread; lock-free.
    virtual std::intptr_t setTime(VstTimeInfo* timeInfo);
    /// The tempo at a sample offset in BPM x 10000 (audioMasterTempoAt).
    virtual std::intptr_t tempoAt(std::intptr_t sampleOffset);
    /// The plug-in wants idle calls (audioMasterNeedIdle): sets the flag for
    /// good; the first request writes "<prefix> by <vendor>  needs idle from
    /// now on" to the log (from another thread at the next GUI idle).
    /// Any thread; lock-free.
    virtual void needIdle();
    /// The plug-in resized its editor (audioMasterSizeWindow): with an editor
    /// window, the frame's client size becomes (width, the window's strip
    /// height + height) and the editor panel's (width, height + 10). A
    /// request from another thread is carried out at the next GUI idle (the
    /// latest one wins).
    /// Any thread; lock-free.
    virtual void sizeWindow(int width, int height);
    /// The plug-in asks for its display to be redrawn (audioMasterUpdateDisplay):
    /// the next idle while the editor is shown brings the program choice in
    /// step. Any thread; lock-free.
    virtual void updateDisplay() { displayUpdatePending_.store(true, std::memory_order_relaxed); }
    /// A file or folder dialog for the plug-in (audioMasterOpenFileSelector):
    /// the record's address when the user chose, 0 when the user cancelled
    /// (the return fields are then cleared), for an unknown command, without
    /// installed FileDialogs, and inside a block. A request from another
    /// thread waits until the GUI thread carried it out (0 when the GUI
    /// thread does not take it up within kFileRequestStartLimitMs, while
    /// another such request waits, and once the module is closing).
    /// Any thread; blocks a thread other than the GUI thread.
    virtual std::intptr_t openFileSelector(void* fileSelect);
    /// Frees what openFileSelector allocated for the record and clears those
    /// fields (audioMasterCloseFileSelector); answers the record's address,
    /// or 0 inside a block (freed when the module is destroyed then).
    /// Any thread; takes a mutex of its own.
    virtual std::intptr_t closeFileSelector(void* fileSelect);

    /// The time record for audioMasterGetTime, or null while inactive. The
    /// first request from a plug-in that did not declare "receiveVstTimeInfo"
    /// reports "wants vstTimeInfo, but no cando(ReceiveVstTimeInfo)", sets that
    /// flag and makes the module follow a tempo source (the capability is
    /// applied on the GUI thread) and asks for a patchbay redraw.
    VstTimeInfo* timeInfoForPlugin();

    /// True once the plug-in asked for idle calls. Any thread; lock-free.
    bool wantsIdle() const { return needsIdle_.load(std::memory_order_relaxed); }
    /// Takes a pending display-update request. Any thread; lock-free.
    bool takeDisplayUpdate() { return displayUpdatePending_.exchange(false, std::memory_order_relaxed); }
    /// Copies the last transport record the plug-in sent into out; false when
    /// it sent none (or a copy is being written). Any thread; lock-free.
    bool getPluginTimeInfo(VstTimeInfo& out) const;

    // ---------------------------------------------------------------------
    // Processing

    /// Sends MIDI input 0 to the plug-in (effProcessEvents) when it accepts
    /// MIDI ("receiveVstMidiEvent" or a synth): one VstMidiEvent per event in
    /// order, detune rounded to whole cents; beyond kMaxEventsToPlugin the rest
    /// is dropped and "OUCH! too many MIDI events sent to plug!!" reported once.
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;

    /// One block through the plug-in: time information refreshed, inputs
    /// copied, outputs cleared, the plug-in's replacing (else accumulating)
    /// process called inside a fault guard with the floating-point environment
    /// kept; the MIDI it sent goes to MIDI output 0. A failure leaves the
    /// block silent, is reported once, and passes the module's inputs
    /// through from then on; the GUI thread sets the processing mode to
    /// passthrough at its next idle. Processing thread only; does not allocate.
    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Clock tick: a module without output channels of any kind processes
    /// here (a pull of its inputs for timeSamples, once per time).
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Tempo-source tick: publishes the time information the plug-in sent
    /// during the previous block (when it declared "sendVstTimeInfo"), then
    /// hands the block to the followers. Processing thread only; does not allocate.
    void tick() override;

    /// Engine start: builds the all-notes-off events (once) and resumes the
    /// plug-in. GUI thread; caller holds the engine lock.
    void resetState() override;

    /// Engine stop: clears the outputs, sends all notes off on the 16 channels
    /// to a plug-in that takes MIDI, then suspends it. GUI thread; caller holds the engine lock.
    void clearOutputs() override;

    /// The host time record as the plug-in sees it. Processing thread only; does not allocate.
    const VstTimeInfo* hostTimeInfo() const { return hostTimeInfo_.get(); }

    /// Samples from the position of t to the next bar start; 0 without a
    /// valid positive tempo, for values that are not finite, and when the
    /// position is on a bar start. Any thread; lock-free.
    static std::int32_t samplesToNextBar(const VstTimeInfo& t);

    /// Renames the module and its tempo source alike. GUI thread; takes the engine lock.
    void setName(const std::string& name) override;
    /// The module's name. Any thread; lock-free.
    const std::string& getName() const override { return Gizmol::getName(); }
    /// The module's unique id (the tempo source's owner). Any thread; lock-free.
    const std::string& getOwnerId() const override { return getId(); }

    // ---------------------------------------------------------------------
    // Parameters: one real parameter (0 to 1) per plug-in parameter, id = index.

    /// Before the plug-in's parameters are built, values for ids 0 and up are
    /// kept (as floats) and sent to the plug-in while it loads; afterwards the
    /// module's parameter takes the value and, for a plug-in with its own
    /// editor, the plug-in gets it at once. GUI thread or processing thread.
    bool setParameter(int id, const Parameter& from) override;
    bool setParameterBool(int id, bool value) override;
    bool setParameterString(int id, const std::string& value) override;
    bool setParameterInt(int id, int value) override;
    bool setParameterFloat(int id, float value) override;

    /// Sends parameter id (-1: all) to the plug-in, except the one the plug-in
    /// is automating itself. GUI thread or processing thread; takes no lock.
    void parameterChanged(int id) override;

    /// "display (label)" as the plug-in gives them for its parameters.
    /// GUI thread; takes no lock.
    std::string getValueText(const Parameter& parameter) const override;

    /// The values kept before load, by index. GUI thread; takes no lock.
    const std::map<int, float>& getPendingParameterValues() const { return pendingParameterValues_; }

    // ---------------------------------------------------------------------
    // Program and opaque state in layouts (GizmolVSTState.cpp)

    /// Stores what the parameters cannot carry as custom data: "curProg" (the
    /// current program, for a plug-in with programs) and "VSTChunk" (base64),
    /// "VSTChunkSum" and "VSTChunkSize" (for a plug-in that keeps its state
    /// in chunks). A plug-in with its own editor first has its values copied
    /// into the module's parameters. Without a plug-in nothing changes, so
    /// entries read from a layout survive until the plug-in is back.
    /// GUI thread; takes no lock.
    void saveState();

    /// Hands the saved chunk (only when its size and checksum match) and then
    /// the saved program to the plug-in, and drops those entries: the next
    /// write stores them afresh. Without a plug-in the entries stay.
    /// GUI thread; takes no lock.
    void loadState();

    /// Copies the plug-in's parameter values into the module's parameters
    /// (without sending them back), after the plug-in's own editor or a bank
    /// changed them. False when a value could not be read.
    /// GUI thread; takes no lock.
    bool takeParameterValuesFromPlugin();

    /// Every write of the module as layout text takes the plug-in's state
    /// first. GUI thread; takes no lock.
    void prepareToWrite() override { saveState(); }
    /// Every module built from layout text (layout, group file, paste, voice
    /// clone) gets its state back, after its parameter values.
    /// GUI thread; takes no lock.
    void customDataRestored() override { loadState(); }

    // ---------------------------------------------------------------------
    // Guarded calls for program, chunk and bank work

    /// One call of the plug-in's dispatcher inside callPlugin. False without a
    /// plug-in, after an earlier failure, or when this call failed (reported
    /// once; the plug-in is not called for its state again).
    /// GUI thread; takes no lock.
    bool callDispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt,
                        std::intptr_t* answer = nullptr);
    /// The plug-in's getParameter, guarded as callDispatcher. GUI thread; takes no lock.
    bool callGetParameter(std::int32_t index, float& value);
    /// The plug-in's setParameter, guarded as callDispatcher. GUI thread; takes no lock.
    bool callSetParameter(std::int32_t index, float value);
    /// A copy of the effect record as the plug-in states it now (program and
    /// parameter counts, flags, id, version); false without a plug-in.
    /// GUI thread; takes no lock.
    bool readEffectRecord(AEffect& record);

    // ---------------------------------------------------------------------
    // Editor (a plug-in with its own editor shows it in a VstEditorWindow;
    // any other module editor comes from the base class).

    /// How long a file-selector request from another thread waits for the GUI
    /// thread to take it up.
    static constexpr int kFileRequestStartLimitMs = 10000;

    /// openEditor(). GUI thread; takes the engine lock.
    void createGui() override { openEditor(); }

    /// Opens the plug-in's editor: without an effect or an editor of its own,
    /// the base editor. Else the editor rectangle is asked; on the first
    /// opening the window is made through the installed GizmolEditorFactory
    /// (outer size: see VstEditorWindow), its program choice filled, the
    /// plug-in's editor opened on the window's panel and a rectangle that
    /// changed since is logged and followed. Then the window is shown and the
    /// module takes idle time from both idle generators (once).
    /// GUI thread; takes the engine lock.
    void openEditor();

    /// For a plug-in with its own editor: shows or hides the editor window,
    /// opening it on the first show; otherwise the base operation.
    /// GUI thread; takes the engine lock.
    void showGui(bool show) override;

    /// For a plug-in with its own editor closes that editor (effEditClose,
    /// guarded, when it was opened) and deletes the window; else the base
    /// operation. The plug-in keeps running (closing the module suspends it
    /// first). GUI thread; takes the engine lock.
    void destroyGui() override;

    /// The editor window when one exists, else the base editor (or null).
    /// GUI thread; takes no lock.
    GizmolGUI* getGuiWindow() const override;

    /// The plug-in's editor window, or null. GUI thread; takes no lock.
    VstEditorWindow* getEditorWindow() const { return editorWindow_.get(); }

    /// Lets go of the editor window without deleting it: the toolkit deletes
    /// it (its parent window went first). The plug-in gets no further editor
    /// calls for it. GUI thread; takes no lock.
    void forgetEditorWindow();

    /// The editor rectangle the plug-in last answered (all 0 before).
    /// GUI thread; takes no lock.
    const ERect& getEditorRect() const { return editorRect_; }

    /// Idle time for the plug-in and its editor: effIdle once the plug-in
    /// asked for idle, effEditIdle while the editor window is shown, each at
    /// most at the "/VST/Refresh" rate however often it is called; a pending
    /// display update first brings the program choice in step. Nothing while
    /// inactive. GUI thread; takes no lock.
    void idle() override;

    /// idle(). GUI thread; takes no lock.
    void onGuiIdle() override { idle(); }

    /// Fills the editor window's program choice from the plug-in (by category
    /// when it has categories) and leaves the plug-in on the program it was on,
    /// which the choice then selects. A plug-in without programs gets a
    /// disabled choice. GUI thread; takes no lock.
    void fillProgramNames();

    /// The user chose position index of the program choice: a plug-in with
    /// programs takes that program (effSetProgram) and its editor gets an idle
    /// call at once; an index outside its programs is ignored.
    /// GUI thread; takes no lock.
    void chooseProgram(int index);

    /// A key for the plug-in's editor: effEditKeyDown when down, else
    /// effEditKeyUp, with the character as index, the virtual key's low byte
    /// as value and modifiers as the float; the plug-in's answer (non-zero:
    /// its editor used the key). GUI thread; takes no lock.
    virtual std::intptr_t sendEditorKey(int character, int virtualKey, float modifiers, bool down);

    /// True while a file-selector request from another thread waits for the
    /// GUI thread. Any thread; takes the request's mutex.
    bool hasWaitingFileRequest() const;

    /// The clock the idle limiters of modules loaded from now on read
    /// (null: the steady clock). Tests. GUI thread; takes no lock.
    static void setIdleTimeSourceForTests(TimerRectifier::TimeSource source);

private:
    /// Builds the events block, the input copies and the parameters at load.
    bool prepareProcessing(std::string& failure);
    void buildParameters();
    void automateNow(std::int32_t index, float value);
    /// Fills hostTimeInfo_ for this block.
    void updateTimeInfo();
    bool acceptsMidi() const;
    template <typename Store>
    bool setBeforeLoad(int id, float value, Store&& store);
    /// Loading past the entry point: identity, open, shape. False on a
    /// plug-in failure (already reported; the caller releases the library).
    bool openAndShape(std::string& failure);
    /// Reports a plug-in call that failed while loading, as a box and a line.
    void reportLoadFailure(const std::string& failure);
    /// Clears `user`, closes the effect when asked and unloads the library,
    /// guarded, and forgets the effect; after a plug-in failure the library
    /// is left loaded and not called again.
    void releaseLibrary(bool closeEffect);
    /// Work other threads left for the GUI thread.
    void applyGuiWork();
    /// One dispatcher call, guarded; false when it failed.
    bool dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt,
                  std::intptr_t* answer, std::string& failure);
    /// A call from the editor side: none once a call into the plug-in failed;
    /// a failure reports report (with the status line) and marks the plug-in
    /// failed. False when the call did not return.
    bool editorCall(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt,
                    std::intptr_t* answer, const char* report);
    /// Reads the editor rectangle (effEditGetRect) into editorRect_; false
    /// when the call failed. gotRect tells whether the plug-in gave one.
    bool askEditorRect(const char* report, bool& gotRect);
    void applyEditorSize(int width, int height);
    void registerIdle();
    void unregisterIdle();
    void logNeedIdle();
    /// The file-selector request carried out on the GUI thread.
    std::intptr_t openFileSelectorNow(VstFileSelect* select);
    /// Runs a request another thread left waiting. GUI thread.
    void serveFileRequest();
    /// Wakes a waiting requester with 0 (closing).
    void dropFileRequest();
    /// Makes the file-request record (construction).
    void prepareEditorSide();
    /// Builds both idle limiters at the refresh rate (loading).
    void buildIdleLimiters();
    /// Size, idle-log and file requests other threads left. GUI thread.
    void applyEditorRequests();

    std::string vendorText_;
    std::string pluginPath_;
    DynamicLibrary library_;
    AEffect* effect_ = nullptr;
    bool effectOpened_ = false;
    bool pluginFailed_ = false;  // a call into the plug-in faulted or threw
    bool shellMember_ = false;
    bool onClock_ = false;
    std::int32_t numParams_ = 0;
    std::int32_t effectFlags_ = 0;
    int refreshRate_ = kDefaultRefreshRate;
    std::atomic<std::uint32_t> canDoBits_{0};
    std::atomic<bool> needsIdle_{false};
    std::atomic<bool> displayUpdatePending_{false};
    std::atomic<bool> followsTempoPending_{false};
    std::unique_ptr<VstTimeInfo> hostTimeInfo_;
    std::atomic<float> currentTempo_{120.0f};
    double lastTempo_ = 0.0;
    std::atomic<std::int32_t> currentId_{0};

    // The plug-in's own transport, copied when it is handed (try-locked on both sides).
    mutable std::atomic<bool> pluginTimeBusy_{false};
    std::atomic<bool> pluginTimeValid_{false};
    VstTimeInfo pluginTime_{};

    // Processing buffers, built at load.
    struct EventBlock {
        std::int32_t numEvents;
        std::intptr_t reserved;
        VstEvent* events[kMaxEventsToPlugin + 1];
    };
    std::unique_ptr<EventBlock> eventsToPlugin_;
    std::vector<VstMidiEvent> midiEventPool_;
    std::unique_ptr<EventBlock> allNotesOffEvents_;
    std::vector<VstMidiEvent> allNotesOffPool_;
    std::vector<float> inputCopyStore_;
    std::vector<float*> inputCopies_;
    std::vector<float*> noOutputs_;
    int copyFrames_ = 0;
    MidiEventList midiFromPlugin_;
    int currentFrames_ = 0;
    std::atomic<bool> processFailed_{false};  // passthrough until the GUI thread sets the mode
    std::atomic<bool> passthroughPending_{false};
    bool sourceRegistered_ = false;

    // Parameters
    std::map<int, float> pendingParameterValues_;
    bool parametersBuilt_ = false;
    bool automating_ = false;
    std::int32_t automatedIndex_ = -1;
    std::unique_ptr<std::atomic<float>[]> automationValues_;
    std::unique_ptr<std::atomic<bool>[]> automationWaiting_;
    std::atomic<bool> automationPending_{false};

    // Editor
    std::unique_ptr<VstEditorWindow> editorWindow_;
    ERect editorRect_{0, 0, 0, 0};
    bool editorOpened_ = false;  // effEditOpen was sent
    bool idleRegistered_ = false;
    std::unique_ptr<TimerRectifier> pluginIdleLimiter_;
    std::unique_ptr<TimerRectifier> editorIdleLimiter_;
    std::atomic<bool> needIdleLogPending_{false};
    std::atomic<std::uint64_t> pendingEditorSize_{0};  // bit 63: pending; width, height in the low 62 bits
    FileSelectReturns fileReturns_;
    struct FileRequest;
    std::shared_ptr<FileRequest> fileRequest_;

    PluginReports reports_;

    // The last chunk handed to the plug-in; plug-ins may keep reading it, so
    // it lives until the next chunk replaces it or the module goes.
    std::vector<std::uint8_t> chunkBuffer_;
    bool stateCallFailed_ = false;
};
#pragma GCC diagnostic pop

}  // namespace sarnox
