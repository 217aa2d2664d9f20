// GizmolVST: the plug-in's work in each block (MIDI in and out, time information, processing), start and stop.
//
// Implementation notes: everything a block needs is built at load (the event
// block and its pool, the input copies, the room for the plug-in's MIDI), so
// the processing path allocates nothing. A plug-in that fails inside its
// process call is contained by the fault guard; the block stays silent and
// the module passes its inputs through from then on. The processing mode is
// set on the GUI thread (it notifies parameter links), which the module asks
// for through its reports' idle work. Events the plug-in sends are taken only
// while this module is inside its own process call on this thread.

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "engine/EngineLock.h"
#include "engine/MidiListAppend.h"
#include "engine/StaticDSP.h"
#include "platform/FaultGuard.h"
#include "vst/GizmolVST.h"
#include "vst/PluginCall.h"

namespace sarnox {

namespace {

// The module whose process call runs on this thread, if any.
thread_local GizmolVST* processingModule = nullptr;

// Builds one zeroed plug-in MIDI event from an engine event. Detune is rounded and clamped to the
// signed-char range, and a non-finite detune becomes 0. For example, 200.4 gives 127, -3.6 gives
// -4, and NaN gives 0. The sample offset is narrowed to a 32-bit delta with no range check here.
VstMidiEvent midiEventFor(const MidiEvent& event) {
    VstMidiEvent out;
    std::memset(&out, 0, sizeof out);
    out.type = kVstMidiType;
    out.byteSize = 24;
    out.deltaFrames = static_cast<std::int32_t>(event.sampleOffset);
    out.midiData[0] = static_cast<char>(event.status);
    out.midiData[1] = static_cast<char>(event.data1);
    out.midiData[2] = static_cast<char>(event.data2);
    float cents = std::isfinite(event.detune) ? std::round(event.detune) : 0.0f;
    if (cents > 127.0f) cents = 127.0f;
    if (cents < -128.0f) cents = -128.0f;
    out.detune = static_cast<char>(static_cast<signed char>(cents));
    return out;
}

}  // namespace

// Makes everything the processing path later reuses, so that no block allocates. Each slot in the
// event block's pointer table is aimed at a pool entry. For that reason the pool must not be
// reassigned or resized after this point, or those pointers dangle. This always returns true.
bool GizmolVST::prepareProcessing(std::string& failure) {
    eventsToPlugin_ = std::make_unique<EventBlock>();
    std::memset(eventsToPlugin_.get(), 0, sizeof(EventBlock));
    midiEventPool_.assign(kMaxEventsToPlugin + 1, VstMidiEvent{});
    for (int i = 0; i <= kMaxEventsToPlugin; ++i)
        eventsToPlugin_->events[i] = reinterpret_cast<VstEvent*>(&midiEventPool_[static_cast<std::size_t>(i)]);

    // A plug-in without inputs still gets a valid array (of one silent row).
    copyFrames_ = getBlockSize() > 0 ? getBlockSize() : StaticDSP::bufferSize;
    // At least one row is made. With 2 inputs and a block of 512 frames, the store holds 1024
    // floats and the rows start at offsets 0 and 512. With 0 inputs, one silent row of 512 is
    // made.
    const std::size_t rows = channelCounts_.sampleIn > 0 ? channelCounts_.sampleIn : 1;
    inputCopyStore_.assign(rows * static_cast<std::size_t>(copyFrames_), 0.0f);
    inputCopies_.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) inputCopies_[r] = inputCopyStore_.data() + r * copyFrames_;
    // A single null pointer is handed to the plug-in as its output array when it has no outputs
    // (see the choice of `out` in processSamples).
    noOutputs_.assign(1, nullptr);
    midiFromPlugin_.clear();
    midiFromPlugin_.reserve(kMaxEventsFromPlugin);
    // Parameters come last: buildParameters sends the values kept before load to the plug-in and
    // then reads each parameter's name and value.
    buildParameters();
    return true;
}

// A plug-in takes MIDI if it says it can receive MIDI events, or if its flags mark it as a synth.
bool GizmolVST::acceptsMidi() const {
    if (canDo(PluginCanDo::ReceiveVstMidiEvent)) return true;
    return (effectFlags_ & effFlagsIsSynth) != 0;
}

// ---------------------------------------------------------------------------
// MIDI to the plug-in

void GizmolVST::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    // Nothing is sent after a process failure or before prepareProcessing has built the event
    // block.
    if (inputs.empty() || !eventsToPlugin_ || !effect_ || processFailed_.load(std::memory_order_acquire)) return;
    const MidiEventList& events = inputs[0];
    std::size_t count = events.size();
    // Events past the pool's size are dropped, not queued. With the cap at N and N+5 events in,
    // only the first N reach the plug-in.
    if (count > static_cast<std::size_t>(kMaxEventsToPlugin)) {
        logMessage(false, "OUCH! too many MIDI events sent to plug!!");
        count = kMaxEventsToPlugin;
    }
    // Pool entries are overwritten in place, so the pointer table filled at prepare time stays
    // valid.
    for (std::size_t i = 0; i < count; ++i) midiEventPool_[i] = midiEventFor(events[i]);
    eventsToPlugin_->numEvents = static_cast<std::int32_t>(count);
    eventsToPlugin_->reserved = 0;
    // The count is recorded even when nothing is dispatched, whether there are no events or the
    // plug-in takes no MIDI.
    if (count == 0 || !acceptsMidi()) return;
    AEffect* effect = effect_;
    effect->dispatcher(effect, effProcessEvents, 0, 0, eventsToPlugin_.get(), 0.0f);
}

// ---------------------------------------------------------------------------
// Processing

void GizmolVST::processSamples(float** inputs, float** outputs, int frames) {
    // While inactive, the caller's output buffers are left as they are.
    if (!isActive() || !effect_) return;
    const std::uint32_t outputCount = channelCounts_.sampleOut;
    const std::uint32_t inputCount = channelCounts_.sampleIn;
    // Frames are capped at copyFrames_ so the copies into inputCopies_ stay inside each row.
    if (frames > copyFrames_) frames = copyFrames_;

    // After a failure: inputs through until the GUI thread sets the mode.
    if (processFailed_.load(std::memory_order_acquire)) {
        passSamples(inputs, outputs, frames);
        if (!getMidiOutputs().empty() && !getMidiInputs().empty())
            passMidi(getMidiInputs(), getMidiOutputs());
        return;
    }

    // The floating-point environment is saved here and restored at the end of the block. Rounding
    // or exception settings the plug-in changes then do not leak into the rest of the engine.
    std::fenv_t saved;
    std::fegetenv(&saved);
    updateTimeInfo();

    AEffect* effect = effect_;
    // A plug-in with no outputs gets the one-entry null array instead of the caller's.
    float** out = outputCount > 0 ? outputs : noOutputs_.data();
    // The plug-in reads private copies, filled inside the guard, so it never writes into the
    // caller's input buffers.
    float** in = inputCopies_.data();
    // The failure's text, copied while the exception lives ("": not a standard one).
    char failure[96];
    bool failed = false;
    // Marks this thread as inside this module's process call, so receiveEventsFromPlugin accepts
    // events only now. Both catch blocks swallow exceptions, so the reset after the try always
    // runs.
    processingModule = this;
    currentFrames_ = frames;
    try {
        FaultGuard::run([&] {
            // Outputs are cleared first because the accumulating `process` call adds to them.
            // Clearing also leaves silence if the plug-in has neither entry point.
            for (std::uint32_t c = 0; c < outputCount; ++c)
                std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
            for (std::uint32_t c = 0; c < inputCount; ++c)
                std::memcpy(in[c], inputs[c], sizeof(float) * static_cast<std::size_t>(frames));
            // processReplacing is used only when the flag is set and the pointer is present;
            // otherwise the accumulating call is used.
            if ((effectFlags_ & effFlagsCanReplacing) && effect->processReplacing)
                effect->processReplacing(effect, in, out, frames);
            else if (effect->process)
                effect->process(effect, in, out, frames);
        });
    } catch (const std::exception& e) {
        // The message is copied while the exception object still exists and is cut to 95
        // characters.
        std::snprintf(failure, sizeof failure, "%s", e.what());
        failed = true;
    } catch (...) {
        failure[0] = 0;
        failed = true;
    }
    processingModule = nullptr;

    // On failure, outputs are cleared again because the plug-in may have written part of them. The
    // flags are set so that later blocks take the passthrough branch and the GUI thread's idle
    // work can set the mode.
    if (failed) {
        char text[160];
        if (failure[0])
            std::snprintf(text, sizeof text, "caused a %s and will be set to passthrough!!", failure);
        else
            std::snprintf(text, sizeof text, "caused an unknown exception and will be set to passthrough!!");
        logMessage(true, text);
        for (std::uint32_t c = 0; c < outputCount; ++c)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
        processFailed_.store(true, std::memory_order_release);
        passthroughPending_.store(true, std::memory_order_release);
        patchbayRedrawRequested.store(true, std::memory_order_relaxed);
    }

    // MIDI from the plug-in
    std::vector<MidiEventList>& midiOutputs = getMidiOutputs();
    // Events are forwarded only if the plug-in claims it can send them and a MIDI output exists.
    // The list is cleared regardless, so nothing carries over to the next block.
    if (canDo(PluginCanDo::SendVstMidiEvent) && !midiOutputs.empty())
        for (const MidiEvent& event : midiFromPlugin_) pushMidiEvent(midiOutputs[0], event);
    midiFromPlugin_.clear();
    std::fesetenv(&saved);
}

// Returns 0 when the whole call is rejected and 1 otherwise, even if single events inside were
// skipped.
std::intptr_t GizmolVST::receiveEventsFromPlugin(VstEvents* events) {
    if (!canDo(PluginCanDo::SendVstMidiEvent)) {
        logMessage(true, "is sending MIDI data even if it said it can't.");
        return 0;
    }
    // processingModule is thread-local, so events from another thread, or from another module's
    // call, are dropped.
    if (processingModule != this) {
        logMessage(false, "is sending MIDI data outside of its process call; the events are dropped.");
        return 0;
    }
    if (!events || events->numEvents < 0) {
        logMessage(false, "is sending a broken MIDI event list.");
        return 0;
    }
    // At least one frame is assumed, so `frames - 1` below is never negative. With 256 frames, an
    // offset of 300 becomes 255 and -5 becomes 0.
    const int frames = currentFrames_ > 0 ? currentFrames_ : 1;
    for (std::int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (!event) {
            logMessage(false, "is sending a broken MIDI event list.");
            continue;
        }
        if (event->type != kVstMidiType) continue;
        // The size is checked before the event is reinterpreted as a MIDI event and its data bytes
        // are read.
        if (event->byteSize < 24) {
            logMessage(false, "is sending MIDI events of a wrong size.");
            continue;
        }
        // Capacity was reserved at prepare time, so push_back below the cap does not allocate
        // during processing.
        if (midiFromPlugin_.size() >= static_cast<std::size_t>(kMaxEventsFromPlugin)) {
            logMessage(true, "is trying to redefine the MIDI standard.");
            continue;
        }
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        MidiEvent out;
        out.status = static_cast<std::uint8_t>(midi->midiData[0]);
        out.data1 = static_cast<std::uint8_t>(midi->midiData[1]);
        out.data2 = static_cast<std::uint8_t>(midi->midiData[2]);
        std::int32_t offset = midi->deltaFrames;
        if (offset < 0) {
            logMessage(true, "is trying to send MIDI events before the current buffer.");
            offset = 0;
        } else if (offset >= frames) {
            logMessage(true, "is trying to send MIDI events outside of the current buffer.");
            offset = frames - 1;
        }
        out.sampleOffset = static_cast<std::uint32_t>(offset);
        // The detune byte is read as signed, so a byte of 0xFF gives -1.0.
        out.detune = static_cast<float>(static_cast<signed char>(midi->detune));
        midiFromPlugin_.push_back(out);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Time information

void GizmolVST::updateTimeInfo() {
    // With a sync source, its record is copied field by field; otherwise fixed defaults are filled
    // in.
    VstTimeInfo& t = *hostTimeInfo_;
    const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr;
    if (info) {
        t.samplePos = info->samplePos;
        t.sampleRate = info->sampleRate;
        t.nanoSeconds = info->nanoSeconds;
        t.ppqPos = info->ppqPos;
        t.tempo = info->tempo;
        t.barStartPos = info->barStartPos;
        t.cycleStartPos = info->cycleStartPos;
        t.cycleEndPos = info->cycleEndPos;
        t.timeSigNumerator = info->timeSigNumerator;
        t.timeSigDenominator = info->timeSigDenominator;
        t.smpteOffset = info->smpteOffset;
        t.smpteFrameRate = info->smpteFrameRate;
        t.samplesToNextClock = info->samplesToNextClock;
        // Every validity bit is set when a source exists. The transport is marked changed when the
        // source says so or the tempo differs from the last block's, for example 120 followed by
        // 121.
        std::int32_t flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid |
                             kVstTimeSigValid | kVstClockValid;
        if (info->playing) flags |= kVstTransportPlaying;
        if (info->cycleActive) flags |= kVstTransportCycleActive;
        if (info->transportChanged || info->tempo != lastTempo_) flags |= kVstTransportChanged;
        t.flags = flags;
        lastTempo_ = info->tempo;
        currentTempo_.store(static_cast<float>(info->tempo), std::memory_order_relaxed);
        return;
    }
    // The fallback is position 0, 120 BPM and 4/4, with only the nanoseconds, tempo and
    // time-signature flags set. lastTempo_ is left unchanged here.
    t.samplePos = 0.0;
    t.sampleRate = StaticDSP::sampleRate;
    t.nanoSeconds = StaticDSP::now() * 1e9;
    t.ppqPos = 0.0;
    t.tempo = 120.0;
    t.barStartPos = t.cycleStartPos = t.cycleEndPos = 0.0;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.smpteOffset = t.smpteFrameRate = t.samplesToNextClock = 0;
    t.flags = kVstNanosValid | kVstTempoValid | kVstTimeSigValid;
    currentTempo_.store(120.0f, std::memory_order_relaxed);
}

// Stores the plug-in's own time record for tick() to read on another call. It returns 1 even when
// the record is dropped because the copy is busy.
std::intptr_t GizmolVST::setTime(VstTimeInfo* timeInfo) {
    if (!canDo(PluginCanDo::SendVstTimeInfo)) {
        logMessage(true, "is sending VstTimeInfo to host even though it said it cant");
        return 0;
    }
    if (!timeInfo) {
        logMessage(true, "sent a crap VstTimeInfo struct");
        return 0;
    }
    // A copy being read or written elsewhere: this record is dropped.
    if (pluginTimeBusy_.exchange(true, std::memory_order_acquire)) return 1;
    std::memcpy(&pluginTime_, timeInfo, sizeof pluginTime_);
    pluginTimeValid_.store(true, std::memory_order_relaxed);
    pluginTimeBusy_.store(false, std::memory_order_release);
    return 1;
}

// Uses the same try-lock as setTime. It returns false if the copy is busy or no record has ever
// been stored, and `out` is untouched in that case.
bool GizmolVST::getPluginTimeInfo(VstTimeInfo& out) const {
    if (pluginTimeBusy_.exchange(true, std::memory_order_acquire)) return false;
    const bool valid = pluginTimeValid_.load(std::memory_order_relaxed);
    if (valid) std::memcpy(&out, &pluginTime_, sizeof out);
    pluginTimeBusy_.store(false, std::memory_order_release);
    return valid;
}

// The position argument is ignored. The last block's tempo is scaled by 10000, so 120 BPM gives
// 1200000.
std::intptr_t GizmolVST::tempoAt(std::intptr_t) {
    return static_cast<std::intptr_t>(static_cast<double>(currentTempo_.load(std::memory_order_relaxed)) * 10000.0);
}

// Distance to the next bar start, in beats and then samples. For example, with tempo 120, rate
// 48000, bar 8, ppq 9 and 4 beats: distance 3 gives 48000 × 3 / 2 = 72000. With bar 8 and ppq 2,
// distance 10 folds to 2. With bar 0 and ppq 9, distance -5 folds to -1, then to 3.
std::int32_t GizmolVST::samplesToNextBar(const VstTimeInfo& t) {
    if (!(t.flags & kVstTempoValid)) return 0;
    const double tempo = t.tempo;
    const double bar = (t.flags & kVstBarsValid) ? t.barStartPos : 0.0;
    const double ppq = (t.flags & kVstPpqPosValid) ? t.ppqPos : 0.0;
    const double beatsPerBar = (t.flags & kVstTimeSigValid) && t.timeSigNumerator > 0 ? t.timeSigNumerator : 4.0;
    if (!std::isfinite(tempo) || tempo <= 0.0 || !std::isfinite(bar) || !std::isfinite(ppq) ||
        !std::isfinite(t.sampleRate))
        return 0;
    if (ppq == bar) return 0;
    double distance = bar + beatsPerBar - ppq;
    if (distance > beatsPerBar) {
        // Whole bars off: what stays after taking them away, a full bar on a bar start.
        distance = std::fmod(distance, beatsPerBar);
        if (distance == 0.0) distance = beatsPerBar;
    } else if (distance < 0.0) {
        distance = std::fmod(distance, beatsPerBar);
        if (distance < 0.0) distance += beatsPerBar;
    }
    const double samples = t.sampleRate * distance / (tempo / 60.0);
    // This test also rejects NaN, which every comparison fails.
    if (!(samples >= 0.0)) return 0;
    // Counts too large for an int32 saturate instead of overflowing in the cast.
    if (samples >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(samples);
}

// When active and able to send time, the plug-in's latest time record becomes this module's own
// sync information. The base tick always runs afterwards.
void GizmolVST::tick() {
    if (isActive() && canDo(PluginCanDo::SendVstTimeInfo)) {
        VstTimeInfo t;
        if (getPluginTimeInfo(t)) {
            SyncInfo& info = getOwnSyncInfo();
            info.samplePos = t.samplePos;
            info.sampleRate = t.sampleRate;
            info.nanoSeconds = t.nanoSeconds;
            info.ppqPos = t.ppqPos;
            info.tempo = t.tempo;
            info.barStartPos = t.barStartPos;
            info.cycleStartPos = t.cycleStartPos;
            info.cycleEndPos = t.cycleEndPos;
            info.timeSigNumerator = t.timeSigNumerator;
            info.timeSigDenominator = t.timeSigDenominator;
            info.smpteOffset = t.smpteOffset;
            info.smpteFrameRate = t.smpteFrameRate;
            info.samplesToNextClock = t.samplesToNextClock;
            info.flags = t.flags;
            info.samplesToNextBar = samplesToNextBar(t);
            // The position is barStartPos divided by the denominator, so 16 over 4 gives 4. Zero,
            // non-finite or out-of-range values give 0.
            const double bars = t.timeSigDenominator != 0 ? t.barStartPos / t.timeSigDenominator : 0.0;
            info.sourcePosition =
                std::isfinite(bars) && std::fabs(bars) < 2147483647.0 ? static_cast<std::int32_t>(bars) : 0;
            info.playing = (t.flags & kVstTransportPlaying) != 0;
            info.cycleActive = (t.flags & kVstTransportCycleActive) != 0;
            info.transportChanged = (t.flags & kVstTransportChanged) != 0;
        }
    }
    SyncSource::tick();
}

// ---------------------------------------------------------------------------
// Clock, start and stop

void GizmolVST::tick(std::int64_t timeSamples) {
    // Runs only for a module with no outputs of any kind, which no other module pulls.
    if (!isActive()) return;
    const ChannelCounts& c = channelCounts_;
    if (c.sampleOut || c.midiOut || c.magnitudeOut || c.frequencyOut) return;
    // Not pulled by anyone: process here, once for this time.
    getOutputBuffer(0, timeSamples, nullptr, nullptr, nullptr, nullptr);
}

// Builds the block of 16 controller-123 messages (all notes off), one per channel, 0xB0 through
// 0xBF. The block is refilled on every call. The plug-in is then switched on if active.
void GizmolVST::resetState() {
    if (!allNotesOffEvents_) {
        allNotesOffEvents_ = std::make_unique<EventBlock>();
        allNotesOffPool_.assign(16, VstMidiEvent{});
    }
    std::memset(allNotesOffEvents_.get(), 0, sizeof(EventBlock));
    for (int i = 0; i < 16; ++i) {
        VstMidiEvent& event = allNotesOffPool_[static_cast<std::size_t>(i)];
        std::memset(&event, 0, sizeof event);
        event.type = kVstMidiType;
        event.byteSize = 24;
        event.midiData[0] = static_cast<char>(0xB0 + i);
        event.midiData[1] = 123;
        allNotesOffEvents_->events[i] = reinterpret_cast<VstEvent*>(&event);
    }
    allNotesOffEvents_->numEvents = 16;
    // The block is built even while inactive, so clearOutputs can send it later.
    if (!isActive() || !effect_) return;
    std::string failure;
    if (!dispatch(effMainsChanged, 0, 1, nullptr, 0.0f, nullptr, failure))
        logMessage(true, ("failed while starting: " + failure).c_str());
}

// The base class is cleared first, then all notes off is sent to a plug-in that takes MIDI, then
// the plug-in is switched off. If the note-off dispatch fails, the switch-off is skipped.
void GizmolVST::clearOutputs() {
    Gizmol::clearOutputs();
    if (!isActive() || !effect_) return;
    std::string failure;
    if (acceptsMidi() && allNotesOffEvents_ &&
        !dispatch(effProcessEvents, 0, 0, allNotesOffEvents_.get(), 0.0f, nullptr, failure)) {
        logMessage(true, ("failed while stopping: " + failure).c_str());
        return;
    }
    if (!dispatch(effMainsChanged, 0, 0, nullptr, 0.0f, nullptr, failure))
        logMessage(true, ("failed while stopping: " + failure).c_str());
}

}  // namespace sarnox
