// GizmolVST, the module that hosts one VST 2 plug-in library: loading, identity, reports and closing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"
#include "platform/DynamicLibrary.h"
#include "platform/VstAbi.h"
#include "vst/PluginReports.h"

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
class GizmolVST : public Gizmol, public ClockListener {
public:
    /// The engine's channel limit: a plug-in's counts are capped here.
    static constexpr std::int32_t kMaxChannels = 256;
    /// The canDo texts asked at load.
    static constexpr int kProbedCanDoCount = 23;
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
    virtual void automate(std::int32_t index, float value) {}
    /// Whether a pin is connected, answered in the plug-in's convention (0: connected).
    virtual std::intptr_t pinConnected(std::int32_t index, std::intptr_t isInput) { return 0; }
    /// MIDI events from the plug-in (audioMasterProcessEvents); 1 when taken.
    virtual std::intptr_t receiveEventsFromPlugin(VstEvents* events) { return 0; }
    /// The plug-in's transport (audioMasterSetTime); the pointer is kept, not owned.
    virtual std::intptr_t setTime(VstTimeInfo* timeInfo);
    /// The tempo at a sample offset in BPM x 10000 (audioMasterTempoAt).
    virtual std::intptr_t tempoAt(std::intptr_t sampleOffset);
    /// The plug-in wants idle calls (audioMasterNeedIdle).
    virtual void needIdle() { needsIdle_.store(true, std::memory_order_relaxed); }
    /// The plug-in resized its editor (audioMasterSizeWindow).
    virtual void sizeWindow(int width, int height) {}
    /// The plug-in asks for its display to be redrawn (audioMasterUpdateDisplay).
    virtual void updateDisplay() { displayUpdatePending_.store(true, std::memory_order_relaxed); }
    /// A file dialog for the plug-in (audioMasterOpenFileSelector); 0: none opened.
    virtual std::intptr_t openFileSelector(void* fileSelect) { return 0; }
    /// Frees what openFileSelector gave the plug-in (audioMasterCloseFileSelector).
    virtual std::intptr_t closeFileSelector(void* fileSelect) { return 0; }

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
    /// The last transport record the plug-in sent, or null. Any thread; lock-free.
    VstTimeInfo* getPluginTimeInfo() const { return pluginTimeInfo_.load(std::memory_order_relaxed); }

    // ---------------------------------------------------------------------
    // Processing: outputs stay silent until the processing work completes them.

    void processSamples(float** inputs, float** outputs, int frames) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// Clock tick. Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override {}

private:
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

    std::string vendorText_;
    std::string pluginPath_;
    DynamicLibrary library_;
    AEffect* effect_ = nullptr;
    bool effectOpened_ = false;
    bool pluginFailed_ = false;  // a call into the plug-in faulted or threw
    bool shellMember_ = false;
    bool onClock_ = false;
    std::int32_t numParams_ = 0;
    int refreshRate_ = kDefaultRefreshRate;
    std::atomic<std::uint32_t> canDoBits_{0};
    std::atomic<bool> needsIdle_{false};
    std::atomic<bool> displayUpdatePending_{false};
    std::atomic<bool> followsTempoPending_{false};
    std::atomic<VstTimeInfo*> pluginTimeInfo_{nullptr};
    std::unique_ptr<VstTimeInfo> hostTimeInfo_;
    std::atomic<float> currentTempo_{120.0f};
    std::atomic<std::int32_t> currentId_{0};
    PluginReports reports_;
};

}  // namespace sarnox
