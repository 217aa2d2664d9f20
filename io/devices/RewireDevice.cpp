// The mixer device module: opening and closing its device, the drive, the transport, MIDI and the bus maps.
//
// Implementation notes
//
// Who drives. While processing runs the device is driven on the processing
// thread, at most once per block time: by the pull (processSamples) when an
// output is linked, else by the tempo-source tick; the block time of the last
// drive keeps the two apart. While processing is off the mixer host's GUI idle
// drives it. The processing flag is set before processing starts (resetState,
// or init while the device manager runs) and cleared by the stop drive after
// processing stopped; the idle drive also takes the engine lock, so it waits
// for a block still under way and two drives never overlap.
//
// Real time. The drive records, the event storage and the bus maps are fixed
// or allocated in init; a drive fills them, calls the library once and appends
// MIDI within the lists' reserved room. When the device reports that its buses
// changed the drive only raises a flag: "MIDI Info" and the bus maps are built
// on the GUI thread at the next idle and swapped in under the engine lock.
//
// Peer data. The library answers in our records: event counts are held to the
// buffer's capacity, offsets to the block, names to their arrays, channel
// numbers to 0..15, data bytes to seven bits; tempo and signature requests that
// cannot be used are ignored.

#include "io/devices/RewireDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/AlignedMemory.h"
#include "engine/DeviceManager.h"
#include "engine/DspConversions.h"
#include "engine/EngineLock.h"
#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "engine/ProcessingLog.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSourceManager.h"
#include "io/devices/RewireManager.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// Most events a device may send per drive, whatever it claims.
constexpr std::int32_t kMaxOutgoingEvents = 16384;

/// A log line from whichever thread drives: the processing thread's lock-free
/// log inside a block, the program log elsewhere. Does not allocate in a block.
void driveLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The line is formatted into a stack buffer, so a longer line is cut at
// ProcessingLog::maxLineLength characters instead of allocating.
void driveLog(const char* format, ...) {
    char line[ProcessingLog::maxLineLength + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (EngineLock::isProcessingBlock()) ProcessingLog::logText(line);
    else logLine(line);
}

// Rounds halves up: 2.5 becomes 3 and -2.5 becomes -2.
double nearestTick(double position) { return std::floor(position + 0.5); }

// Bits live in 32-bit words, low bit first: index 37 reads word 1, bit 5.
bool bitSet(const std::uint32_t* bits, int index) { return (bits[index / 32] >> (index % 32)) & 1u; }

// Accepts the seven types 0x80 to 0xE0 with a zero low nibble, so a type carrying a channel (0x95)
// or a system status (0xF0) is refused before the channel is added.
bool channelMessageType(std::int32_t type) { return type >= 0x80 && type <= 0xE0 && (type & 0x0F) == 0; }

// Names the play mode for dumpDriveParams; any other value prints "?".
const char* playModeText(std::int32_t mode) {
    switch (mode) {
        case mixer::kPlayModeStop: return "kReWirePlayModeStop";
        case mixer::kPlayModeKeepPlaying: return "kReWirePlayModeKeepPlaying";
        case mixer::kPlayModeChaseAndPlay: return "kReWirePlayModeChaseAndPlay";
        default: return "?";
    }
}

}  // namespace

const char* const RewireDevice::noInfoText = "No ReWire info from device yet!";

// NaN gives 0; other values are truncated toward zero and saturate: -2.7 gives -2, 3e9 gives the
// int32 maximum.
std::int32_t RewireDevice::clampToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(truncated);
}

RewireDevice::RewireDevice(const std::string& typeId, int slot, const mixer::DeviceInfo* info)
    : SyncSource(this), slot_(slot), info_(info) {
    setType(typeId);
    namePrefix_ = typeId;
    deviceName_ = info ? std::string(info->name, strnlen(info->name, sizeof info->name)) : typeId;
    // The device's own channel count held to 0..kMaxChannels; without info it is 0.
    const int deviceChannels = info ? std::clamp(info->channelCount, 0, mixer::kMaxChannels) : 0;
    AppConfig& config = AppConfig::instance();
    long audio = config.readLong("/ReWireDevices/" + typeId + "/AudioChannels", deviceChannels);
    // A stored count outside 1..device channels falls back to the device's count: a device of 8
    // with 12 stored gets 8.
    if (audio < 1 || audio > deviceChannels) audio = deviceChannels;
    long midi = config.readLong("/ReWireDevices/" + typeId + "/MIDIChannels", 0);
    // The MIDI count comes from the configuration only, 0 by default, and serves as both the MIDI
    // input and output count.
    if (midi < 0 || midi > mixer::kMaxChannels) midi = 0;
    audioChannels_ = static_cast<int>(audio);
    midiChannels_ = static_cast<int>(midi);
    channelCounts_.sampleOut = static_cast<std::uint32_t>(audioChannels_);
    channelCounts_.midiIn = static_cast<std::uint32_t>(midiChannels_);
    channelCounts_.midiOut = static_cast<std::uint32_t>(midiChannels_);
    guiKind_ = GuiKind::Generic;
    capabilities_ = GizmolCapability::TempoSource | GizmolCapability::FollowsTempo;
    Parameter* midiInfo = addParameter(std::make_unique<Parameter>(this, MidiInfoParameter, tr("MIDI Info"),
                                                                   std::string(noInfoText), ParameterWidget::TextArea,
                                                                   false, "", ParameterCurve::Linear));
    // addParameter may return null; the text parameter is exported only when it was added.
    if (midiInfo) midiInfo->setExportable(true);
}

RewireDevice::~RewireDevice() {
    // Teardown order: leave the sync sources, give the slot back, then close through the library
    // only while its host still exists; without a host the device is only marked closed. The
    // render buffers are freed last.
    if (registered_) SyncSourceManager::instance().unregisterSource(this);
    registered_ = false;
    RewireManager* host = RewireManager::existingInstance();
    if (host) host->releaseDevice(slot_);
    if (isOpen()) {
        if (host) close();
        else open_.store(false, std::memory_order_release);
    }
    freeAligned2D(renderBuffers_);
    renderBuffers_ = nullptr;
}

bool RewireDevice::init() {
    // A second init closes the open device first, so it reopens with fresh storage; registration
    // happens once per module.
    if (isOpen()) close();
    setName(deviceName_);
    if (!registered_) {
        SyncSourceManager::instance().registerSource(this);
        registered_ = true;
    }
    if (!allocateChannels()) return false;
    // Every drive is clamped to this frame count, which sizes the render buffers; at least one
    // frame is allocated.
    renderFrames_ = getBlockSize();
    {
        EngineLockGuard guard;
        // Old buffers are freed under the engine lock so no block reads them meanwhile; the new
        // ones are allocated outside it and published under it.
        freeAligned2D(renderBuffers_);
        renderBuffers_ = nullptr;
    }
    if (audioChannels_ > 0) {
        float** buffers = allocAligned2D(static_cast<std::size_t>(audioChannels_),
                                         static_cast<std::size_t>(std::max(renderFrames_, 1)));
        if (!buffers) return false;
        EngineLockGuard guard;
        renderBuffers_ = buffers;
    }
    for (int c = 0; c < audioChannels_ && info_; ++c) {
        const char* name = info_->channelNames[c];
        setChannelLongName(false, static_cast<std::uint16_t>(c), std::string(name, strnlen(name, mixer::kNameSize)));
    }
    // A device claiming more outgoing room than kMaxOutgoingEvents gets 16384 slots; a negative
    // claim gets none.
    const std::int32_t outgoing = info_ ? std::clamp(info_->maxEventOutputBufferSize, 0, kMaxOutgoingEvents) : 0;
    {
        EngineLockGuard guard;
        incomingEvents_.assign(static_cast<std::size_t>(kIncomingEventCapacity), mixer::Event{});
        outgoingEvents_.assign(static_cast<std::size_t>(outgoing), mixer::Event{});
        // The event storage is replaced while no block runs, open_ is cleared so no drive uses it
        // before open(), and processing_ follows the device manager, so the idle drive stays off
        // while blocks drive.
        open_.store(false, std::memory_order_release);
        DeviceManager* devices = DeviceManager::existingInstance();
        processing_.store(devices && devices->running(), std::memory_order_release);
    }
    // Without a host library_ keeps its value, and open() reports kResultNoLibrary while it is
    // null.
    if (RewireManager* host = RewireManager::existingInstance()) library_ = &host->library();
    open();
    return true;
}

void RewireDevice::setName(const std::string& name) {
    // Both bases hold a name; each gets the same one.
    Gizmol::setName(name);
    SyncSource::setName(name);
}

// ---- Opening and closing ----

void RewireDevice::open() {
    // The drive records point into the vectors assigned in init, so open() must follow that
    // assign; an empty outgoing store passes a null pointer with capacity 0.
    std::memset(&driveIn_, 0, sizeof driveIn_);
    driveIn_.size = sizeof driveIn_;
    driveIn_.eventsIn.size = sizeof driveIn_.eventsIn;
    driveIn_.eventsIn.capacity = static_cast<std::int32_t>(incomingEvents_.size());
    driveIn_.eventsIn.events = incomingEvents_.data();
    std::memset(&driveOut_, 0, sizeof driveOut_);
    driveOut_.size = sizeof driveOut_;
    driveOut_.eventsOut.size = sizeof driveOut_.eventsOut;
    driveOut_.eventsOut.capacity = static_cast<std::int32_t>(outgoingEvents_.size());
    driveOut_.eventsOut.events = outgoingEvents_.empty() ? nullptr : outgoingEvents_.data();

    mixer::DeviceHandle handle = nullptr;
    const std::int32_t result = library_ ? library_->openDevice(slot_, &handle) : mixer::kResultNoLibrary;
    // On failure the module stays closed, open_ false and handle_ unchanged, so the drives skip
    // the library.
    if (result != mixer::kResultOk) {
        const std::string text = "Failed to start " + deviceName_ + " error:" + std::to_string(result);
        logLine(text);
        UserNotifier::error(tr("ReWire Error"), text);
        return;
    }
    handle_ = handle;
    // The device renders straight into the render buffers, from which processSamples copies.
    for (int c = 0; c < audioChannels_; ++c) driveIn_.audioBuffers[c] = renderBuffers_[c];
    transport_ = Transport{};
    char launched = 0;
    // The panel application is launched only when the query succeeds and says it is not running.
    if (library_->isPanelAppLaunched(handle_, &launched) == mixer::kResultOk && !launched) {
        const bool ok = library_->launchPanelApp(handle_) == mixer::kResultOk;
        logLine(getName() + (ok ? " panel OK1" : " panel BAD1"));
    }
    // The bus maps are built before open_ is set, so the first drive already maps MIDI.
    rebuildMidiInfo();
    open_.store(true, std::memory_order_release);
}

void RewireDevice::close() {
    // open_ is cleared first so later drives skip the device, then one stop drive tells it the
    // transport halted.
    open_.store(false, std::memory_order_release);
    stopDrive();
    const std::string& name = getName();
    const std::int32_t quit = library_->quitPanelApp(handle_);
    if (quit == mixer::kResultOk) logLine(name + " Close Panel on dtor success");
    else logLine(name + " Close Panel on dtor failure:" + std::to_string(quit));
    char ok = 0;
    const std::int32_t asked = library_->isCloseDeviceOk(handle_, &ok);
    if (asked == mixer::kResultOk) {
        if (ok) {
            // handle_ is cleared only on a successful close; a refusal or a failed query leaves it
            // set.
            if (library_->closeDevice(handle_) == mixer::kResultOk) handle_ = nullptr;
            else logLine(name + " close error:");
        } else {
            logLine(name + " close error !closeOk");
        }
    } else {
        const std::string text = name + " Failed to stop " + name + " error:" + std::to_string(asked);
        logLine(text);
        UserNotifier::error(tr("ReWire Error"), text);
    }
}

// ---- MIDI information ----

void RewireDevice::rebuildMidiInfo() {
    // The maps are built in local arrays and copied in under the lock at the end, so a block never
    // sees half a map; unused entries map to 0, like the first MIDI input.
    std::int32_t inputBus[mixer::kMaxChannels] = {};
    std::int32_t outputOfBus[mixer::kMaxChannels] = {};
    std::string text;
    mixer::EventInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    if (library_ && library_->eventInfo(handle_, &info) == mixer::kResultOk) {
        int used = 0;
        // Used buses are numbered in bus order: with buses 2 and 5 in use, MIDI input 0 is bus 2
        // and input 1 is bus 5, and outputOfBus maps 2 to 0 and 5 to 1.
        for (int bus = 0; bus < mixer::kMaxEventBuses; ++bus) {
            if (!bitSet(info.usedBuses, bus)) continue;
            mixer::EventBusInfo busInfo;
            std::memset(&busInfo, 0, sizeof busInfo);
            busInfo.size = sizeof busInfo;
            busInfo.bus = bus;
            // A bus whose info query fails is skipped and takes no number.
            if (library_->eventBusInfo(handle_, bus, &busInfo) != mixer::kResultOk) continue;
            outputOfBus[bus] = used;
            inputBus[used] = bus;
            const std::string busName(busInfo.name, strnlen(busInfo.name, sizeof busInfo.name));
            // The heading shows the 1-based input number beside the device's own bus number.
            text += "----MIDI In:" + std::to_string(used + 1) + " (ReWire Bus " + std::to_string(bus);
            if (!busName.empty()) text += " " + busName;
            text += ")----\n";
            for (int channel = 0; channel < mixer::kChannelsPerBus; ++channel) {
                mixer::EventChannelInfo channelInfo;
                std::memset(&channelInfo, 0, sizeof channelInfo);
                channelInfo.size = sizeof channelInfo;
                channelInfo.bus = bus;
                channelInfo.channel = channel;
                // A channel whose query fails is left out of the text; shown channels are numbered
                // from 1.
                if (library_->eventChannelInfo(handle_, &channelInfo) != mixer::kResultOk) continue;
                char number[24];
                std::snprintf(number, sizeof number, "chn:%2d ", channel + 1);
                text += number + std::string(channelInfo.name, strnlen(channelInfo.name, sizeof channelInfo.name)) +
                        "\n";
            }
            ++used;
        }
    }
    {
        EngineLockGuard guard;
        std::memcpy(inputBus_, inputBus, sizeof inputBus_);
        std::memcpy(outputOfBus_, outputOfBus, sizeof outputOfBus_);
    }
    // With no event info from the device the text is empty.
    setParameterString(MidiInfoParameter, text);
}

int RewireDevice::busOfMidiInput(int input) const {
    // Out-of-range inputs map to bus 0.
    return input >= 0 && input < mixer::kMaxChannels ? inputBus_[input] : 0;
}

int RewireDevice::midiOutputOfBus(int bus) const {
    // Out-of-range buses map to output 0.
    return bus >= 0 && bus < mixer::kMaxChannels ? outputOfBus_[bus] : 0;
}

// ---- Engine start and stop ----

void RewireDevice::resetState() { processing_.store(true, std::memory_order_release); }

void RewireDevice::clearOutputs() {
    Gizmol::clearOutputs();
    // Clearing outputs on an open device also sends the stop drive, which clears processing_ when
    // it succeeds.
    if (isOpen()) stopDrive();
}

bool RewireDevice::stopDrive() {
    // Under the engine lock, so it never overlaps a block's drive.
    EngineLockGuard guard;
    logLine("Stopping ReWire device " + getName());
    // No channels are requested; the transport goes to tick 0, stopped and unlooped, while tempo,
    // signature and loop points stay for the next start.
    std::memset(driveIn_.requestedChannels, 0, sizeof driveIn_.requestedChannels);
    std::memset(driveOut_.servedChannels, 0, sizeof driveOut_.servedChannels);
    transport_.position = 0.0;
    transport_.loopOn = false;
    transport_.playing = false;
    transport_.jumped = false;
    driveIn_.eventsIn.count = 0;
    driveOut_.eventsOut.count = 0;
    // One block: the render buffers hold the block size, whatever the device renders.
    driveIn_.framesToRender = renderFrames_;
    driveIn_.playMode = mixer::kPlayModeStop;
    driveIn_.tickOfBatchStart = 0;
    driveIn_.tempo = transport_.tempo;
    driveIn_.signatureNumerator = transport_.numerator;
    driveIn_.signatureDenominator = transport_.denominator;
    driveIn_.loopStart = transport_.loopStart;
    driveIn_.loopEnd = transport_.loopEnd;
    driveIn_.loopOn = 0;
    const std::int32_t result = library_->driveAudio(handle_, &driveIn_, &driveOut_);
    // Served bits are cleared after the call so processSamples outputs silence rather than this
    // drive's audio.
    std::memset(driveOut_.servedChannels, 0, sizeof driveOut_.servedChannels);
    if (result != mixer::kResultOk) {
        logLine(getName() + " ReWire Error:" + std::to_string(result));
        return false;
    }
    // processing_ stays set after a failed stop drive, so the idle drive keeps off.
    processing_.store(false, std::memory_order_release);
    return true;
}

// ---- Driving ----

std::int64_t RewireDevice::blockTimeNow() {
    // -1 outside a processing block or without a device manager; tick() then always drives.
    if (!EngineLock::isProcessingBlock()) return -1;
    const DeviceManager* devices = DeviceManager::existingInstance();
    return devices ? devices->sampleTime() : -1;
}

void RewireDevice::noteOutputLinks(std::uint16_t channelId, bool linked) {
    // The link count covers every link reported, of any channel, and never drops below 0; only
    // audio channels below audioChannels_ set a bit, channel 33 being word 1, bit 1.
    linkedOutputs_ = std::max(linkedOutputs_ + (linked ? 1 : -1), 0);
    if (channelId >= static_cast<std::uint16_t>(audioChannels_)) return;
    const std::uint32_t bit = 1u << (channelId % 32);
    if (linked) linkedSampleOutputs_[channelId / 32] |= bit;
    else linkedSampleOutputs_[channelId / 32] &= ~bit;
}

void RewireDevice::processSamples(float**, float** outputs, int frames) {
    // The device is driven once per block time: a second pull in the same block reuses the render
    // buffers.
    const std::int64_t now = getCurrentTime();
    if (now != lastDriveTime_) {
        driveAudio(frames);
        lastDriveTime_ = now;
    }
    const bool open = isOpen();
    // Only linked channels are written; a channel the device did not serve, or any channel while
    // closed, is silenced.
    for (int c = 0; c < audioChannels_; ++c) {
        if (!bitSet(linkedSampleOutputs_, c)) continue;
        if (open && bitSet(driveOut_.servedChannels, c))
            std::memcpy(outputs[c], renderBuffers_[c], sizeof(float) * static_cast<std::size_t>(frames));
        else
            std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
    }
}

void RewireDevice::tick() {
    if (!isOpen()) return;
    if (isActive()) {
        // Publish the device's transport
        SyncInfo& sync = getOwnSyncInfo();
        // Positions are ticks; dividing by kTicksPerQuarter gives quarters. A numerator or
        // denominator of 0 or less counts as 4 in the bar math.
        const double quarters = transport_.position / kTicksPerQuarter;
        const int numerator = transport_.numerator > 0 ? transport_.numerator : 4;
        const int denominator = transport_.denominator > 0 ? transport_.denominator : 4;
        sync.samplePos = static_cast<double>(std::max<std::int64_t>(lastDriveTime_, 0));
        sync.sampleRate = StaticDSP::sampleRate;
        sync.nanoSeconds = 0.0;
        sync.ppqPos = quarters;
        // Tempo is kept in thousandths of a quarter per minute, so 120000 publishes 120.
        sync.tempo = transport_.tempo / 1000.0;
        // The bar start is the quarter position rounded down to whole bars: 9.5 quarters with
        // numerator 4 gives 8.
        sync.barStartPos = std::trunc(quarters / numerator) * numerator;
        sync.cycleStartPos = std::trunc(static_cast<double>(transport_.loopStart) / kTicksPerQuarter);
        sync.cycleEndPos = std::trunc(static_cast<double>(transport_.loopEnd) / kTicksPerQuarter);
        sync.timeSigNumerator = transport_.numerator;
        sync.timeSigDenominator = transport_.denominator;
        sync.smpteOffset = 0;
        sync.smpteFrameRate = 0;
        sync.flags = 0;
        sync.samplesToNextBar = samplesUntilBeat(sync.tempo, quarters, sync.barStartPos, numerator);
        // With a bar start of 8 and denominator 4 the source position is 2.
        sync.sourcePosition = clampToInt32(sync.barStartPos / denominator);
        sync.playing = transport_.playing;
        sync.cycleActive = transport_.loopOn;
        sync.transportChanged = transport_.jumped;
    }
    SyncSource::tick();
    // A linked output means processSamples drives the device in this block.
    if (linkedOutputs_ > 0) return;  // the pull drives
    // Nobody pulls the module in this block: keep the device's transport and MIDI running.
    const std::int64_t now = blockTimeNow();
    // Outside a block now is -1 and the device is always driven; inside, a drive already made at
    // this block time is not repeated.
    if (now >= 0 && now == lastDriveTime_) return;
    // The MIDI lists are emptied so no earlier block's events reach the device and its outputs
    // start empty.
    clearMidiInputs();
    clearMidiOutputs();
    driveAudio(renderFrames_);
    lastDriveTime_ = now;
}

void RewireDevice::idleDrive() {
    // A rebuild flagged by a block's drive happens here on the GUI thread; the flag is tested
    // again after this drive, which may raise it.
    if (midiInfoStale_.exchange(false) && isOpen()) rebuildMidiInfo();
    if (!isOpen() || isProcessing()) return;
    // While the device manager runs, blocks drive the device.
    if (const DeviceManager* devices = DeviceManager::existingInstance(); devices && devices->running()) return;
    {
        EngineLockGuard guard;  // a block still under way ends first
        // processing_ is checked again under the lock, as it may have been set while waiting for
        // it.
        if (isProcessing()) return;
        clearMidiInputs();
        clearMidiOutputs();
        driveAudio(renderFrames_);
    }
    if (midiInfoStale_.exchange(false) && isOpen()) rebuildMidiInfo();
}

void RewireDevice::driveAudio(int frames) {
    // Frames are clamped to the render buffers' size; a negative count becomes 0.
    frames = std::clamp(frames, 0, renderFrames_);
    // The device's requests edit next, whose position starts rounded to a whole tick; they take
    // effect only after the transport has advanced.
    Transport next = transport_;
    next.position = nearestTick(transport_.position);
    bool repositioned = false;

    if (isOpen()) {
        updateSlaving(frames);
        std::memcpy(driveIn_.requestedChannels, linkedSampleOutputs_, sizeof driveIn_.requestedChannels);
        std::memset(driveOut_.servedChannels, 0, sizeof driveOut_.servedChannels);
        fillIncomingEvents(frames);
        driveOut_.eventsOut.count = 0;
        const std::int32_t result = library_->driveAudio(handle_, &driveIn_, &driveOut_);
        // On failure the module turns to passthrough, the transport neither advances nor takes
        // requests, and a patchbay redraw is requested.
        if (result != mixer::kResultOk) {
            std::memset(driveOut_.servedChannels, 0, sizeof driveOut_.servedChannels);
            setProcessingMode(ProcessingMode::Passthrough);
            logDriveFailure(result);
            patchbayRedrawRequested.store(true, std::memory_order_relaxed);
            return;
        }
        handleOutgoingEvents(frames, next, repositioned);
    }

    // Advance the transport
    if (transport_.playing) {
        const double rate = StaticDSP::sampleRate > 0 ? StaticDSP::sampleRate : 44100.0;
        const double old = transport_.position;
        // Ticks advanced = frames × kTicksPerQuarter × tempo / (rate × 60000): at tempo 120000 and
        // 44100 Hz, 22050 frames advance one quarter. The rate falls back to 44100 when unknown.
        double position = old + static_cast<double>(frames) * kTicksPerQuarter * transport_.tempo / (rate * 60000.0);
        const double loopEnd = transport_.loopEnd;
        // Wrapping applies only when this block crosses the loop end: with loop 0..100 ticks, 90
        // advancing to 130 wraps to 30, and an overshoot of several lengths subtracts whole
        // lengths.
        if (transport_.loopOn && old < loopEnd && position >= loopEnd) {
            const double length = loopEnd - static_cast<double>(transport_.loopStart);
            if (length > 0.0) position -= (std::floor((position - loopEnd) / length) + 1.0) * length;
            else position += length;
        }
        transport_.position = position;
    }
    transport_.tempo = next.tempo;
    transport_.numerator = next.numerator;
    transport_.denominator = next.denominator;
    transport_.loopStart = next.loopStart;
    transport_.loopEnd = next.loopEnd;
    transport_.loopOn = next.loopOn;
    transport_.playing = next.playing;
    // jumped marks only the drive after a repositioning; a reposition, play or stop request
    // replaces the advanced position with next's, the requested one or the old one rounded to a
    // tick.
    transport_.jumped = false;
    if (repositioned) {
        transport_.position = next.position;
        transport_.jumped = true;
    }
}

void RewireDevice::updateSlaving(int frames) {
    driveIn_.framesToRender = frames;
    // Slaved while the module follows a sync source, whose info then drives the device; otherwise
    // the module's own transport does.
    const bool slaved = getSyncSource() != nullptr;
    const bool changed = slaved != previouslySlaved_;
    if (changed) {
        driveLog("ReWire slaving changed on:%s", getName().c_str());
        driveLog("%s", previouslySlaved_ ? "Now free running" : "Now slaved");
    }
    const SyncInfo* sync = slaved ? getSyncInfo() : nullptr;
    bool playing = false;
    bool jumped = false;
    if (sync) {
        // Quarter positions become ticks, truncated and saturated: 2.5 quarters gives 2.5 ×
        // kTicksPerQuarter.
        driveIn_.tickOfBatchStart = clampToInt32(sync->ppqPos * kTicksPerQuarter);
        // A source tempo of 0 becomes 120000, that is 120 quarters per minute.
        driveIn_.tempo = sync->tempo == 0.0 ? 120000 : clampToInt32(sync->tempo * 1000.0);
        // A numerator of 0 sends 4/4; otherwise both parts pass as given.
        if (sync->timeSigNumerator == 0) {
            driveIn_.signatureNumerator = 4;
            driveIn_.signatureDenominator = 4;
        } else {
            driveIn_.signatureNumerator = sync->timeSigNumerator;
            driveIn_.signatureDenominator = sync->timeSigDenominator;
        }
        driveIn_.loopStart = clampToInt32(sync->cycleStartPos * kTicksPerQuarter);
        driveIn_.loopEnd = clampToInt32(sync->cycleEndPos * kTicksPerQuarter);
        driveIn_.loopOn = sync->cycleActive ? 1 : 0;
        playing = sync->playing;
        jumped = sync->transportChanged;
    } else {
        driveIn_.tickOfBatchStart = clampToInt32(nearestTick(transport_.position));
        driveIn_.tempo = transport_.tempo;
        driveIn_.signatureNumerator = transport_.numerator;
        driveIn_.signatureDenominator = transport_.denominator;
        driveIn_.loopStart = transport_.loopStart;
        driveIn_.loopEnd = transport_.loopEnd;
        driveIn_.loopOn = transport_.loopOn ? 1 : 0;
        playing = transport_.playing;
        jumped = transport_.jumped;
    }
    // Stopped when not playing; chase-and-play after a jump or a change of slaving, so the device
    // relocates; otherwise keep playing.
    if (!playing) driveIn_.playMode = mixer::kPlayModeStop;
    else if (jumped || changed) driveIn_.playMode = mixer::kPlayModeChaseAndPlay;
    else driveIn_.playMode = mixer::kPlayModeKeepPlaying;
    previouslySlaved_ = slaved;
}

void RewireDevice::fillIncomingEvents(int frames) {
    // Offsets past the block are moved to its last frame: in a block of 64, offset 70 becomes 63.
    const std::uint32_t lastOffset = frames > 0 ? static_cast<std::uint32_t>(frames - 1) : 0u;
    const int capacity = static_cast<int>(incomingEvents_.size());
    int count = 0;
    std::vector<MidiEventList>& inputs = getMidiInputs();
    for (std::size_t i = 0; i < inputs.size() && count < capacity; ++i) {
        // Inputs map to buses through inputBus_; an input past kMaxChannels goes to bus 0.
        const std::int32_t bus = i < static_cast<std::size_t>(mixer::kMaxChannels) ? inputBus_[i] : 0;
        for (const MidiEvent& event : inputs[i]) {
            if (count >= capacity) break;  // later events of the block are dropped
            // Only channel messages 0x80..0xEF pass; others are skipped and take no slot.
            if (event.status < 0x80 || event.status > 0xEF) continue;
            std::int32_t type = event.status & 0xF0;
            // A note-on with velocity 0 is sent as a note-off.
            if (type == 0x90 && event.data2 == 0) type = 0x80;
            mixer::Event& out = incomingEvents_[static_cast<std::size_t>(count++)];
            out = mixer::Event{};
            out.kind = mixer::kEventMidi;
            out.bus = static_cast<std::uint16_t>(bus);
            out.channel = static_cast<std::uint16_t>(event.status & 0x0F);
            out.frameOffset = static_cast<std::int32_t>(std::min(event.sampleOffset, lastOffset));
            out.value1 = type;
            out.value2 = event.data1;
            out.value3 = event.data2;
        }
    }
    driveIn_.eventsIn.count = count;
}

void RewireDevice::handleOutgoingEvents(int frames, Transport& next, bool& repositioned) {
    // The device's count is held to the storage: a negative count reads nothing, a larger one only
    // the slots there are.
    const std::int32_t count = std::clamp(driveOut_.eventsOut.count, 0, static_cast<std::int32_t>(outgoingEvents_.size()));
    const std::int32_t lastOffset = frames > 0 ? frames - 1 : 0;
    std::vector<MidiEventList>& outputs = getMidiOutputs();
    for (std::int32_t i = 0; i < count; ++i) {
        const mixer::Event& event = outgoingEvents_[static_cast<std::size_t>(i)];
        switch (event.kind) {
            case mixer::kEventMidi: {
                // MIDI goes out only for channel-message types, to the output mapped from its bus;
                // a bus with no number goes to output 0.
                if (outputs.empty() || !channelMessageType(event.value1)) break;
                const int output = midiOutputOfBus(event.bus);
                if (output < 0 || static_cast<std::size_t>(output) >= outputs.size()) break;
                MidiEvent midi;
                // Status is the type plus the channel's low four bits: type 0x90 on channel 17
                // gives 0x91.
                midi.status = static_cast<std::uint8_t>(event.value1 + (event.channel & 0x0F));
                midi.data1 = static_cast<std::uint8_t>(event.value2 & 0x7F);
                midi.data2 = static_cast<std::uint8_t>(event.value3 & 0x7F);
                midi.sampleOffset = static_cast<std::uint32_t>(std::clamp(event.frameOffset, 0, lastOffset));
                pushMidiEvent(outputs[static_cast<std::size_t>(output)], midi);
                break;
            }
            case mixer::kEventRequestReposition:
                next.position = event.value1;
                repositioned = true;
                break;
            case mixer::kEventRequestSignature:
                // Signature parts are taken only when both fit 1..32767; tempo only when positive;
                // loop requests are taken as given.
                if (event.value1 >= 1 && event.value1 <= std::numeric_limits<std::int16_t>::max() &&
                    event.value2 >= 1 && event.value2 <= std::numeric_limits<std::int16_t>::max()) {
                    next.numerator = static_cast<std::int16_t>(event.value1);
                    next.denominator = static_cast<std::int16_t>(event.value2);
                }
                break;
            case mixer::kEventRequestTempo:
                if (event.value1 > 0) next.tempo = event.value1;
                break;
            case mixer::kEventRequestLoop:
                next.loopStart = event.value1;
                next.loopEnd = event.value2;
                next.loopOn = event.value3 != 0;
                break;
            // Play and stop also count as a reposition, so the next drive chases the new state.
            case mixer::kEventRequestPlay:
                next.playing = true;
                repositioned = true;
                break;
            case mixer::kEventRequestStop:
                next.playing = false;
                repositioned = true;
                break;
            case mixer::kEventInfoChanged: midiInfoStale_.store(true, std::memory_order_release); break;
            default: break;
        }
    }
    // Entries read are cleared, so a device that claims more than it wrote finds nothing of an earlier drive.
    if (count > 0) std::memset(outgoingEvents_.data(), 0, sizeof(mixer::Event) * static_cast<std::size_t>(count));
}

void RewireDevice::logDriveFailure(std::int32_t result) {
    driveLog("%s ReWire Error:%d", getName().c_str(), static_cast<int>(result));
    dumpDriveParams();
}

void RewireDevice::dumpDriveParams() {
    const mixer::DriveInput& p = driveIn_;
    driveLog("%s", "-----------------------------");
    driveLog("p.fFramesToRender          :%d", static_cast<int>(p.framesToRender));
    driveLog("p.fLoopEndPPQ15360Pos      :%d", static_cast<int>(p.loopEnd));
    driveLog("p.fLoopOn                  :%d", static_cast<int>(p.loopOn));
    driveLog("p.fLoopStartPPQ15360Pos    :%d", static_cast<int>(p.loopStart));
    driveLog("p.fPlayMode                :%s", playModeText(p.playMode));
    driveLog("p.fPPQ15360TickOfBatchStart:%d", static_cast<int>(p.tickOfBatchStart));
    // Ticks moved since the previous dump's batch start.
    driveLog("delta                      :%lld",
             static_cast<long long>(p.tickOfBatchStart) - static_cast<long long>(lastDumpTick_));
    driveLog("p.fSignatureDenominator    :%d", static_cast<int>(p.signatureDenominator));
    driveLog("p.fSignatureNumerator      :%d", static_cast<int>(p.signatureNumerator));
    driveLog("p.fTempo                   :%d", static_cast<int>(p.tempo));
    lastDumpTick_ = p.tickOfBatchStart;
}

}  // namespace sarnox
