// GizmolVST: loading, identity, reports and closing of a hosted VST 2 plug-in.
//
// Implementation notes: the plug-in's memory and code belong to the library.
// The effect record is read only inside guarded calls, and the module never
// keeps a plug-in pointer past unloading. A plug-in that failed inside a call
// may have threads of its own still running its code, so after a failure in
// closing the library is left loaded (abandoned) rather than unloaded under
// them. The host callback may run on any thread while the module loads or
// closes: `user` is set only after the entry point returned and cleared before
// effClose, and everything the callback reads of the module is an atomic or
// fixed before `user` is set.

#include "vst/GizmolVST.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSourceManager.h"
#include "platform/AppConfig.h"
#include "platform/GuiThread.h"
#include "platform/Log.h"
#include "platform/UserNotifier.h"
#include "vst/HostCallback.h"
#include "vst/PluginCall.h"

namespace sarnox {

namespace {

// Position i in this table is bit i of canDoBits_ and, for the first six, the PluginCanDo value of
// the same text, so the table's order and the enum's order must agree. Its length is fixed by
// kProbedCanDoCount.
const char* const probedCanDos[GizmolVST::kProbedCanDoCount] = {
    "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent",
    "receiveVstTimeInfo", "offline", "plugAsChannelInsert", "plugAsSend", "mixDryWet", "noRealTime", "multipass",
    "metapass", "1in1out", "1in2out", "2in1out", "2in2out", "2in4out", "4in2out", "4in4out", "4in8out", "8in4out",
    "8in8out"};

// The first four characters of text as a plug-in id, first in the high byte;
// missing characters count as 0.
std::int32_t fourCharacterId(const std::string& text) {
    // Unused places stay 0. For example, "AB" gives {'A','B',0,0}, and "WXYZ1" uses only
    // 'W','X','Y','Z'.
    char c[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i) c[i] = text[i];
    return fourCharCode(c[0], c[1], c[2], c[3]);
}

// For example, ReceiveVstTimeInfo (position 5) gives 1u << 5 = 32. That is the bit the probe loop
// sets when the sixth text is answered with more than 0.
std::uint32_t canDoBit(PluginCanDo which) { return 1u << static_cast<int>(which); }

}  // namespace

GizmolVST::GizmolVST(const std::string& typeId, const std::string& namePrefix, const std::string& vendorText,
                     const std::string& pluginPath)
    : vendorText_(vendorText), pluginPath_(pluginPath), reports_([this] { applyGuiWork(); }) {
    setType(typeId);
    namePrefix_ = namePrefix;
    guiKind_ = GuiKind::Generic;
    channelCounts_ = ChannelCounts();
    // Until a "uniqueID" entry arrives through setCustomData, the id the plug-in is told is the
    // type id's four characters.
    currentId_.store(fourCharacterId(typeId), std::memory_order_relaxed);
    setActive(false);
    prepareEditorSide();
}

// closePlugin clears every flag it acts on, so running it here after an explicit close does
// nothing more.
GizmolVST::~GizmolVST() { closePlugin(); }

// ---------------------------------------------------------------------------
// Loading

bool GizmolVST::loadPlugin() {
    // The shell globals start at (1, 0). The branches below set them before the entry point runs.
    setShellGlobals(1, 0);

    // The file
    struct stat info;
    // A missing file leaves the library untouched. The module still gets default channels so it
    // keeps a shape, but with GUI kind None.
    if (::stat(pluginPath_.c_str(), &info) != 0) {
        UserNotifier::error("Gizmol Error",
                            "Plugin found in VST cache but not on disk!\nPlease rescan your plugins and retry!");
        channelCounts_ = ChannelCounts();
        guiKind_ = GuiKind::None;
        allocateChannels();
        return false;
    }

    // The id a shell library is asked to load
    std::string saved;
    // Three cases. A saved id that differs from the type id makes a shell member and asks for the
    // saved id, so type "TGan" with saved "ABCD" gives globals (1, id of "ABCD"). No saved id and
    // a prefix holding the shell text makes a shell member with globals (0, 0). Otherwise the type
    // id is asked.
    const bool hasSaved = Gizmol::getCustomData("uniqueID", saved);
    std::string chosen = getType();
    bool askForId = true;
    if (hasSaved && saved != getType()) {
        shellMember_ = true;
        chosen = saved;
    } else if (!hasSaved && namePrefix_.find("WaveShell") != std::string::npos) {
        shellMember_ = true;
        setShellGlobals(0, 0);
        askForId = false;
    }
    if (askForId) setShellGlobals(1, fourCharacterId(chosen));

    // The library and its entry point
    std::string failure;
    bool loaded = false;
    // Opening runs the library's load-time code, so it is guarded too. A fault or a plain refusal
    // both end here with the cache message.
    if (!callPlugin([&] { loaded = library_.open(pluginPath_); }, &failure) || !loaded) {
        logLine("What kind of a crap file is that? I said a VST plugin!");
        UserNotifier::error("VST cache out of date!", "Please rescan your plugins and retry!");
        return false;
    }
    // "VSTPluginMain" is preferred, and "main" is tried only when it is absent.
    void* entry = library_.symbol("VSTPluginMain");
    if (!entry) entry = library_.symbol("main");
    if (!entry) {
        releaseLibrary(false);
        logLine("It's a dll but it's not a VST plugin");
        return false;
    }
    AEffect* effect = nullptr;
    // reportLoadFailure sets pluginFailed_. The library is abandoned, not closed, since its code
    // just failed.
    if (!callPlugin([&] { effect = reinterpret_cast<VstEntryProc>(entry)(hostCallback); }, &failure)) {
        reportLoadFailure(failure);
        library_.abandon();
        return false;
    }
    if (!effect) {
        releaseLibrary(false);
        logLine("It's a dll but it's not a VST plugin");
        return false;
    }

    // The effect record, read once under the guard
    AEffect record;
    // Every later read of the record at load uses this copy, so a bad effect pointer can only
    // fault inside the guard.
    if (!callPlugin([&] { std::memcpy(&record, effect, sizeof record); }, &failure)) {
        reportLoadFailure(failure);
        library_.abandon();
        return false;
    }
    // effect_ is set before `user` is written so that a later release can clear `user` again. The
    // setCustomData override also sets currentId_ from the reported id.
    effect_ = effect;
    setCustomData("uniqueID", idText(record.uniqueID));
    if (!callPlugin([&] { effect->user = this; }, &failure)) {
        reportLoadFailure(failure);
        effect_ = nullptr;
        library_.abandon();
        return false;
    }
    // An editor flag means the plug-in's own editor; otherwise a generic editor when there are
    // parameters, else none.
    if (record.flags & effFlagsHasEditor)
        guiKind_ = GuiKind::Own;
    else
        guiKind_ = record.numParams > 0 ? GuiKind::Generic : GuiKind::None;

    // Identity: the magic, and an identify answer of 'NvEf' or 0 (current plug-ins answer 0)
    std::intptr_t identity = 0;
    // effIdentify is asked only of a record whose magic matches. A failure there releases without
    // effClose, because effOpen was never sent.
    if (record.magic == kEffectMagic && !dispatch(effIdentify, 0, 0, nullptr, 0.0f, &identity, failure)) {
        reportLoadFailure(failure);
        releaseLibrary(false);
        channelCounts_ = ChannelCounts();
        allocateChannels();
        return false;
    }
    // This is the failed-identity state: the library is released and the module stays inactive,
    // yet true is returned.
    if (record.magic != kEffectMagic || (identity != kEffectIdentifyAnswer && identity != 0)) {
        releaseLibrary(false);
        channelCounts_ = ChannelCounts();
        allocateChannels();
        return true;
    }

    // effClose is sent on release only when effOpen had succeeded, because effectOpened_ tells
    // which.
    if (!openAndShape(failure)) {
        releaseLibrary(effectOpened_);
        channelCounts_ = ChannelCounts();
        numParams_ = 0;
        allocateChannels();
        return false;
    }
    setActive(true);
    return true;
}

bool GizmolVST::openAndShape(std::string& failure) {
    // Open and start
    if (!dispatch(effOpen, 0, 0, nullptr, 0.0f, nullptr, failure)) return reportLoadFailure(failure), false;
    effectOpened_ = true;
    // Rate and block size go in before effMainsChanged 1 resumes the plug-in.
    if (!dispatch(effSetSampleRate, 0, 0, nullptr, StaticDSP::sampleRateF, nullptr, failure) ||
        !dispatch(effSetBlockSize, 0, StaticDSP::bufferSize, nullptr, 0.0f, nullptr, failure) ||
        !dispatch(effMainsChanged, 0, 1, nullptr, 0.0f, nullptr, failure))
        return reportLoadFailure(failure), false;

    // The shape, as the plug-in states it after opening
    AEffect record;
    // The record is read again because a plug-in may state its counts only after opening.
    if (!callPlugin([&] { std::memcpy(&record, effect_, sizeof record); }, &failure))
        return reportLoadFailure(failure), false;
    // This is not a plug-in fault, so pluginFailed_ stays false and the caller still closes the
    // effect and unloads normally.
    if (record.numInputs < 0 || record.numOutputs < 0 || record.numParams < 0) {
        logMessage(true, "reports a negative channel or parameter count");
        return false;
    }
    if (record.numInputs > kMaxChannels || record.numOutputs > kMaxChannels)
        logMessage(false, "has more channels than the engine's 256; only 256 are used");
    channelCounts_ = ChannelCounts();
    // For example, 300 declared inputs are logged once and 256 are used. Negative counts were
    // refused above, so the casts are in range.
    channelCounts_.sampleIn = static_cast<std::uint32_t>(std::min(record.numInputs, kMaxChannels));
    channelCounts_.sampleOut = static_cast<std::uint32_t>(std::min(record.numOutputs, kMaxChannels));
    numParams_ = record.numParams;
    effectFlags_ = record.flags;
    logLine("VSTPlugin(" + pluginPath_ + ") name(" + namePrefix_ + ") loaded with " + std::to_string(numParams_) +
            " parameters");

    // What it can do
    std::uint32_t bits = 0;
    for (int i = 0; i < kProbedCanDoCount; ++i) {
        std::intptr_t answer = 0;
        // Any answer greater than 0 sets the bit, so 0 and -1 both read as "no". For example,
        // answering "receiveVstMidiEvent" (position 4) with 1 sets bit 16.
        if (!dispatch(effCanDo, 0, 0, const_cast<char*>(probedCanDos[i]), 0.0f, &answer, failure))
            return reportLoadFailure(failure), false;
        if (answer > 0) bits |= 1u << i;
    }

    // A shell member takes its own name
    if (shellMember_) {
        // The buffers are zeroed and their last byte forced to 0, so text written without a
        // terminator still ends inside the buffer.
        char effectName[256] = {};
        char productName[256] = {};
        if (!dispatch(effGetEffectName, 0, 0, effectName, 0.0f, nullptr, failure) ||
            !dispatch(effGetProductString, 0, 0, productName, 0.0f, nullptr, failure))
            return reportLoadFailure(failure), false;
        effectName[sizeof effectName - 1] = 0;
        productName[sizeof productName - 1] = 0;
        // The effect name comes first, then the product string, then the catalog prefix when both
        // are empty.
        std::string name = effectName[0] ? effectName : productName[0] ? productName : namePrefix_;
        setNamePrefix(name);
        setName(name);
    }
    // A prefix starting with this seven-character text is treated as receiving time info whatever
    // it answered.
    if (namePrefix_.compare(0, 7, "Reaktor") == 0) bits |= canDoBit(PluginCanDo::ReceiveVstTimeInfo);
    // The release store publishes the finished bits to other threads reading canDo with acquire.
    canDoBits_.store(bits, std::memory_order_release);

    // MIDI channels and tempo roles
    if (canDo(PluginCanDo::ReceiveVstMidiEvent) || (record.flags & effFlagsIsSynth)) channelCounts_.midiIn = 1;
    if (canDo(PluginCanDo::SendVstMidiEvent)) channelCounts_.midiOut = 1;
    if (canDo(PluginCanDo::SendVstTimeInfo)) capabilities_ |= GizmolCapability::TempoSource;
    if (canDo(PluginCanDo::ReceiveVstTimeInfo)) capabilities_ |= GizmolCapability::FollowsTempo;

    // The rate is read before the idle limiters are built, because they are built at that rate.
    refreshRate_ = readRefreshRate();
    buildIdleLimiters();
    // A count of exactly 0x7FFF is reported to the status line and taken as no parameters, before
    // the channels and parameters are built from numParams_.
    if (numParams_ == 0x7FFF) {
        logMessage(true, "doesnt initialize variables and expect it to works?!");
        numParams_ = 0;
    }
    if (!allocateChannels()) return false;

    // Channel names from the plug-in's pins
    for (int side = 0; side < 2; ++side) {
        const bool input = side == 0;
        const std::uint32_t count = input ? channelCounts_.sampleIn : channelCounts_.sampleOut;
        for (std::uint32_t i = 0; i < count; ++i) {
            VstPinProperties pin;
            std::memset(&pin, 0, sizeof pin);
            std::intptr_t answer = 0;
            if (!dispatch(input ? effGetInputProperties : effGetOutputProperties, static_cast<std::int32_t>(i), 0,
                          &pin, 0.0f, &answer, failure))
                return reportLoadFailure(failure), false;
            // An answer of 0 means the plug-in gives no properties for this pin, so the channel
            // keeps its default name.
            if (!answer) continue;
            pin.label[sizeof pin.label - 1] = 0;
            pin.shortLabel[sizeof pin.shortLabel - 1] = 0;
            // label wins over shortLabel. When both are empty, or the channel cannot be found,
            // nothing is renamed.
            const char* name = pin.label[0] ? pin.label : pin.shortLabel;
            if (!name[0]) continue;
            const int id = findChannel(ChannelType::Samples, static_cast<int>(i), input, 0);
            if (id >= 0) setChannelLongName(input, static_cast<std::uint16_t>(id), name);
        }
    }

    // timeInfoForPlugin answers null until this record exists. It starts zeroed, before processing
    // is prepared.
    hostTimeInfo_ = std::make_unique<VstTimeInfo>();
    std::memset(hostTimeInfo_.get(), 0, sizeof(VstTimeInfo));
    if (!prepareProcessing(failure)) return false;
    // onClock_ and sourceRegistered_ record exactly what was joined, so closePlugin undoes only
    // that.
    DeviceManager::instance().addListener(this);
    onClock_ = true;
    if (canDo(PluginCanDo::SendVstTimeInfo)) {
        SyncSource::setName(getName());
        SyncSourceManager::instance().registerSource(this);
        sourceRegistered_ = true;
    }
    return true;
}

void GizmolVST::reportLoadFailure(const std::string& failure) {
    // pluginFailed_ makes releaseLibrary abandon the library instead of calling into it again.
    pluginFailed_ = true;
    logMessage(false, ("failed while loading: " + failure).c_str());
    UserNotifier::error("VST Plugin Error", "Plugin:" + namePrefix_ + " by " + vendorText_ +
                                                " crashed while loading! (but Gizmol survived, dont worry!)");
}

bool GizmolVST::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt,
                         std::intptr_t* answer, std::string& failure) {
    // result starts at 0, so a call that faulted reports 0 through answer and false as its result.
    AEffect* effect = effect_;
    std::intptr_t result = 0;
    const bool ok = callPlugin([&] { result = effect->dispatcher(effect, opcode, index, value, ptr, opt); }, &failure);
    if (answer) *answer = result;
    return ok;
}

void GizmolVST::releaseLibrary(bool closeEffect) {
    std::string failure;
    bool ok = true;
    if (effect_) {
        AEffect* effect = effect_;
        // `user` is cleared first so the host callback stops finding this module. If that write
        // fails, effClose and closing are skipped and the library is abandoned with a closing
        // report.
        ok = callPlugin([&] { effect->user = nullptr; }, &failure);
        if (ok && closeEffect && !pluginFailed_) ok = dispatch(effClose, 0, 0, nullptr, 0.0f, nullptr, failure);
    }
    effect_ = nullptr;
    effectOpened_ = false;
    // This covers any earlier failure, including one during loading: no closing box is shown then,
    // because the failure was already reported.
    if (pluginFailed_) {
        // Its code failed once already: no more calls into it, and it stays loaded.
        library_.abandon();
        return;
    }
    // Unloading runs the library's teardown code, so it is guarded as well.
    if (ok) ok = callPlugin([&] { library_.close(); }, &failure);
    if (!ok) {
        library_.abandon();
        logMessage(false, ("failed while closing: " + failure).c_str());
        UserNotifier::error("VST Plugin Error", "Plugin:" + namePrefix_ + " by " + vendorText_ +
                                                    " crashed while closing! (but Gizmol survived, dont worry!)");
    }
}

int GizmolVST::readRefreshRate() {
    const long rate = AppConfig::instance().readLong("/VST/Refresh", kDefaultRefreshRate);
    // For example, 0 or 31 logs the bounds message and gives 10, while 20 is used as it is.
    if (rate < 1 || rate > 30) {
        logLine("VST Refresh key was out of bounds which are [1;30] defaulting to" +
                std::to_string(kDefaultRefreshRate));
        return kDefaultRefreshRate;
    }
    return static_cast<int>(rate);
}

// ---------------------------------------------------------------------------
// Closing

void GizmolVST::closePlugin() {
    // The processing thread must stop reaching the plug-in before it is closed, so the module goes
    // inactive and off the clock under the engine lock first.
    if (sourceRegistered_) SyncSourceManager::instance().unregisterSource(this);
    sourceRegistered_ = false;
    {
        EngineLockGuard guard;
        setActive(false);
        if (onClock_) DeviceManager::instance().removeListenerLocked(this);
        onClock_ = false;
    }
    // The editor goes before the plug-in: no idle time, no waiting file request.
    dropFileRequest();
    unregisterIdle();
    if (editorWindow_) {
        // The plug-in is suspended through the editor path before its editor window is destroyed.
        editorCall(effMainsChanged, 0, 0, nullptr, 0.0f, nullptr, "crashed on effMainsChanged while closing");
        destroyGui();
    }
    if (effect_ || library_.isOpen()) releaseLibrary(effectOpened_);
    // Whatever file-selector results are still held for the plug-in are freed last, after the
    // library is gone.
    fileReturns_.releaseAll();
}

// ---------------------------------------------------------------------------
// Identity

void GizmolVST::setCustomData(const std::string& name, const std::string& value) {
    Gizmol::setCustomData(name, value);
    if (name == "uniqueID") {
        // Only an exactly four-character value is taken as the id. For example, "AB" falls back to
        // the type id.
        const std::int32_t id = value.size() == 4 ? fourCharacterId(value) : fourCharacterId(getType());
        currentId_.store(id, std::memory_order_release);
    }
}

// This acquire pairs with the release stores in setCustomData, so a reader on another thread sees
// a finished id.
std::int32_t GizmolVST::currentId() const { return currentId_.load(std::memory_order_acquire); }

std::string GizmolVST::idText(std::int32_t uniqueId) {
    std::string text(4, '_');
    const auto id = static_cast<std::uint32_t>(uniqueId);
    for (int i = 0; i < 4; ++i) {
        // For example, 0x41424300 gives "ABC_", because its last byte is not printable.
        const unsigned char c = static_cast<unsigned char>(id >> (24 - 8 * i));
        if (c >= 0x20 && c < 0x7F) text[i] = static_cast<char>(c);
    }
    return text;
}

bool GizmolVST::canDo(int position) const {
    // Positions outside 0 to 22 answer false rather than shifting past the probed bits.
    if (position < 0 || position >= kProbedCanDoCount) return false;
    return (canDoBits_.load(std::memory_order_acquire) >> position) & 1u;
}

// ---------------------------------------------------------------------------
// Reports and requests

void GizmolVST::logMessage(bool toStatus, const char* text) { reports_.report(namePrefix_.c_str(), toStatus, text); }



VstTimeInfo* GizmolVST::timeInfoForPlugin() {
    if (!isActive() || !hostTimeInfo_) return nullptr;
    if (!canDo(PluginCanDo::ReceiveVstTimeInfo)) {
        logMessage(true, "wants vstTimeInfo, but no cando(ReceiveVstTimeInfo)");
        // fetch_or sets the bit, so only the first unannounced request reports. The capability
        // change waits for applyGuiWork unless this is already the GUI thread.
        canDoBits_.fetch_or(canDoBit(PluginCanDo::ReceiveVstTimeInfo), std::memory_order_acq_rel);
        followsTempoPending_.store(true, std::memory_order_release);
        if (GuiThread::isCurrent()) applyGuiWork();
        patchbayRedrawRequested.store(true, std::memory_order_relaxed);
    }
    return hostTimeInfo_.get();
}

void GizmolVST::applyGuiWork() {
    applyEditorRequests();
    // Each exchange takes its flag, so every pending item is applied once even if several requests
    // set it.
    if (followsTempoPending_.exchange(false, std::memory_order_acq_rel))
        capabilities_ |= GizmolCapability::FollowsTempo;
    if (passthroughPending_.exchange(false, std::memory_order_acq_rel)) {
        // processFailed_ is cleared only after the mode is passthrough, so inputs keep passing
        // through in between.
        setProcessingMode(ProcessingMode::Passthrough);
        processFailed_.store(false, std::memory_order_release);
    }
    if (automationPending_.exchange(false, std::memory_order_acq_rel) && automationWaiting_) {
        // Each waiting index gets its latest stored value. Older values of the same index were
        // overwritten in its slot.
        for (std::int32_t i = 0; i < numParams_; ++i)
            if (automationWaiting_[i].exchange(false, std::memory_order_acq_rel))
                automateNow(i, automationValues_[i].load(std::memory_order_relaxed));
    }
}

void GizmolVST::setName(const std::string& name) {
    // The module's name and the tempo source's name are set together so they stay equal. An open
    // editor window shows the new name as its title.
    Gizmol::setName(name);
    SyncSource::setName(name);
    if (editorWindow_) editorWindow_->setTitle(name);
}

}  // namespace sarnox
