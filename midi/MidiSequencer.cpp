// The step sequencer: parameters, pattern rendering and per-block playback.
//
// Implementation notes. The render runs on the processing thread inside a
// block, so it neither sorts nor allocates: it walks the steps in time order
// and, at each step boundary, first ends the notes that stop there (one
// sample before the step) and then starts the new ones; the event list has
// room for the largest pattern from construction on. Positions are 64-bit;
// tempo and step count are held to ranges that keep a pattern between 60
// samples and the 32-bit event positions, and every pattern index to 0..64,
// whatever the playlist, the file or the layout said. A pattern's last
// note-off is held one sample before the pattern's end, so it never shares a
// sample with a note-on of the next pattern. A block may hold several pattern
// boundaries (short patterns at high tempo): each one renders the next pattern.
#include "midi/MidiSequencer.h"

#include <algorithm>
#include <cmath>

#include "engine/DspTables.h"
#include "engine/EngineLock.h"
#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSourceManager.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// This capacity is reserved for blockEvents_ at construction, so the processing thread fills a
// list whose room is already in place.
constexpr std::size_t blockEventCapacity = 16384;
// Every rendered event carries this status with the channel in the low four bits; a note-off is
// this status with velocity 0.
constexpr std::uint8_t noteOnStatus = 0x90;

/// An event list position of a step start: the running float sum rounded to
/// the nearest integer, ties to even.
std::int64_t roundedPosition(float sum) { return static_cast<std::int64_t>(std::nearbyint(sum)); }

}  // namespace

// The sequencer is both a module and a tempo source. It registers with the sync source manager at
// the end of construction and unregisters in the destructor.
MidiSequencer::MidiSequencer() : SyncSource(this) {
    setType("com.sarnox.MidiStepSequencer");
    namePrefix_ = "MIDI Step Sequencer";
    channelCounts_.midiOut = 1;
    guiKind_ = GuiKind::Own;
    capabilities_ |= GizmolCapability::TempoSource;

    auto addReal = [this](int id, const std::string& name, float value, float min, float max, float step,
                          std::uint16_t precision, ParameterWidget widget) {
        return addParameter(std::make_unique<Parameter>(this, id, tr(name), value, widget, true, std::string(),
                                                        precision, min, max, step, ParameterCurve::Linear));
    };
    // The widget allows 0.001 to 999.999, but renderPattern still holds the tempo to
    // minBpm..maxBpm.
    addReal(BpmParameter, "BPM", 120.0f, 0.001f, 999.999f, 0.1f, 3, ParameterWidget::Slider);
    addReal(SequenceParameter, "Sequence", 1.0f, 1.0f, 64.0f, 1.0f, 0, ParameterWidget::Slider);
    addReal(StepsParameter, "Steps", 32.0f, 1.0f, 32.0f, 1.0f, 0, ParameterWidget::Slider);
    addReal(ChannelParameter, "Channel", 1.0f, 1.0f, 16.0f, 1.0f, 0, ParameterWidget::Slider);
    addParameter(std::make_unique<Parameter>(this, PlaylistModeParameter, tr("Playlist Mode"), false,
                                             ParameterWidget::Checkbox, false, ParameterCurve::Linear));
    // Playing is not saved, so a loaded file always starts stopped.
    addParameter(std::make_unique<Parameter>(this, PlayingParameter, tr("Playing"), false, ParameterWidget::Checkbox,
                                             true, ParameterCurve::Linear))
        ->setSaveable(false);
    // There is one hidden, unsaved sequence choice per channel, at ids
    // FirstChannelSequenceParameter + channel; parameterChanged stores each one in seqsPlaying_
    // zero-based.
    for (int channel = 0; channel < channelCount; ++channel) {
        addReal(FirstChannelSequenceParameter + channel, "Sequence for Channel " + std::to_string(channel + 1), 1.0f,
                1.0f, 64.0f, 1.0f, 0, ParameterWidget::NoGui)
            ->setSaveable(false);
    }

    // Channel n starts on zero-based pattern n, so channel 1 plays pattern 1 and channel 2 plays
    // pattern 2.
    for (int channel = 0; channel < channelCount; ++channel) seqsPlaying_[channel].store(channel);
    // A zero byte starts no note and ends any note still sounding, so a cleared bank renders
    // silence.
    patternBank_.assign(bankBytes, 0);
    // Reserving the largest pattern here lets renderPattern push_back inside a block without
    // growing the list.
    patternEvents_.reserve(maxPatternEvents);
    blockEvents_.reserve(blockEventCapacity);
    SyncSourceManager::instance().registerSource(this);
}

MidiSequencer::~MidiSequencer() { SyncSourceManager::instance().unregisterSource(this); }

bool MidiSequencer::init() {
    if (!allocateChannels()) return false;
    // No branch of this class's parameterChanged takes -1, so this only reaches the base and
    // issues no start or stop request.
    parameterChanged(-1);
    std::vector<PlayListEvent> events;
    // The default playlist, 16 silent events at the defaults, is built before the lock is taken
    // and is swapped in under it.
    if (!playListLoaded_) events.assign(16, PlayListEvent::silent(defaultBpm_, defaultNumSteps_));
    {
        // The engine lock keeps a block from seeing a half-cleared bank, playlist or sync state.
        EngineLockGuard guard;
        std::fill(patternBank_.begin(), patternBank_.end(), std::uint8_t{0});
        patternStartSample_ = 0;
        patternStartQuarters_ = 0.0;
        if (!playListLoaded_) {
            playList_.swap(events);
            playListStart_ = 0;
            playListEnd_ = 15;
        }
        getOwnSyncInfo() = SyncInfo();
        eventCursor_ = 0;
    }
    return true;
}

// Only playlist mode rewinds; otherwise the position is left where it is.
void MidiSequencer::resetState() {
    if (playlistMode()) playListPosition_.store(playListStart_, std::memory_order_relaxed);
}

float MidiSequencer::parameterFloat(int id, float fallback) const {
    float value = fallback;
    if (Parameter* parameter = getParameter(id)) parameter->getFloat(value);
    return value;
}

bool MidiSequencer::playlistMode() const {
    bool on = false;
    if (Parameter* parameter = getParameter(PlaylistModeParameter)) parameter->getBool(on);
    return on;
}

void MidiSequencer::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == PlayingParameter) {
        bool on = false;
        if (Parameter* parameter = getParameter(PlayingParameter)) parameter->getBool(on);
        // advanceBlock takes this request at its next block. A Stop when already stopped, or a
        // Start while running, is consumed with no effect.
        request_.store(on ? Request::Start : Request::Stop, std::memory_order_release);
        playState_.store(on, std::memory_order_relaxed);
    } else if (id >= FirstChannelSequenceParameter && id < FirstChannelSequenceParameter + channelCount) {
        // In playlist mode the playlist chooses the patterns, so the per-channel choices are
        // ignored.
        if (playlistMode()) return;
        const int channel = id - FirstChannelSequenceParameter;
        int value = 1;
        if (Parameter* parameter = getParameter(id)) parameter->getInt(value);
        // The value is held to 1..userPatternCount and stored zero-based: channel 3 set to 10
        // stores 9 in seqsPlaying_[2].
        value = std::clamp(value, 1, userPatternCount);
        seqsPlaying_[channel].store(value - 1, std::memory_order_relaxed);
        int shown = 1;
        if (Parameter* parameter = getParameter(ChannelParameter)) parameter->getInt(shown);
        // The visible Sequence slider follows only the channel that the Channel parameter shows.
        if (shown == channel + 1) {
            setParameterInt(SequenceParameter, value);
            notifyParameterChanged(SequenceParameter);
        }
    }
}

// Returns the new state; playState_ is set here as well, so isPlaying answers at once.
bool MidiSequencer::togglePlaying() {
    const bool on = !isPlaying();
    setParameterBool(PlayingParameter, on);
    notifyParameterChanged(PlayingParameter);
    playState_.store(on, std::memory_order_relaxed);
    return on;
}

// A step is 1/32 of a bar, so the signature is steps/32 halved while both sides stay whole. 7
// gives 7/32, 6 gives 3/16, 12 gives 3/8, 24 gives 3/4, 16 gives 2/4, and 32 or anything outside
// 1..31 gives 4/4.
void MidiSequencer::stepsToSignature(int steps, SyncInfo& info) {
    int numerator = 4;
    int denominator = 4;
    if (steps >= 1 && steps <= 31) {
        if (steps % 2 == 1) {
            numerator = steps;
            denominator = 32;
        } else if (steps % 4 == 2) {
            numerator = steps / 2;
            denominator = 16;
        } else if (steps % 8 == 4) {
            numerator = steps / 4;
            denominator = 8;
        } else {
            numerator = steps / 8;
            denominator = 4;
        }
    }
    info.timeSigNumerator = numerator;
    info.timeSigDenominator = denominator;
}

// first starts the musical position at sample 0 and quarter 0; otherwise the position moves on by
// the pattern that just ended.
void MidiSequencer::renderPattern(bool first) {
    SyncInfo& sync = getOwnSyncInfo();
    patternEvents_.clear();
    sync.cycleActive = false;

    // Pick the event to play
    const bool playlist = playlistMode();
    const PlayListEvent* event = nullptr;
    if (playlist && !playList_.empty()) {
        const std::int32_t size = static_cast<std::int32_t>(playList_.size());
        // The playlist bounds are held to the list, and end is kept at or after start; a position
        // outside them wraps to start. With bounds 0..15, position 16 plays entry 0.
        const std::int32_t start = std::clamp(playListStart_, 0, size - 1);
        const std::int32_t end = std::clamp(playListEnd_, start, size - 1);
        std::int32_t position = playListPosition_.load(std::memory_order_relaxed);
        if (position > end || position < start) position = start;
        playListPosition_.store(position, std::memory_order_relaxed);
        event = &playList_[static_cast<std::size_t>(position)];
    }

    // Tempo and steps, held to the ranges a pattern can take
    double bpm = event ? event->bpm : parameterFloat(BpmParameter, 120.0f);
    int steps = event ? event->steps : static_cast<int>(std::nearbyint(parameterFloat(StepsParameter, 32.0f)));
    if (playlist && !event) {  // an empty playlist plays silence at the defaults
        bpm = defaultBpm_;
        steps = defaultNumSteps_;
    }
    // A non-finite tempo falls back to 120 before clamping, because clamp cannot order NaN.
    if (!std::isfinite(bpm)) bpm = 120.0;
    bpm = std::clamp(bpm, minBpm, maxBpm);
    steps = std::clamp(steps, 1, maxSteps);

    // Timing
    const double sampleRate = StaticDSP::sampleRate;
    // A bar is four quarters, 240/bpm seconds. At 120 bpm and 48000 Hz a bar is 96000 samples and
    // a step 3000, so 32 steps make 96000 samples.
    const double secondsPerBar = 240.0 / bpm;
    const double samplesPerBar = sampleRate * secondsPerBar;
    const double secondsPerStep = secondsPerBar * 0.03125;
    const double samplesPerStep = secondsPerStep * sampleRate;
    secondsPerBar_ = static_cast<float>(secondsPerBar);
    samplesPerBar_ = static_cast<float>(samplesPerBar);
    secondsPerStep_ = static_cast<float>(secondsPerStep);
    samplesPerStep_ = static_cast<float>(samplesPerStep);
    // The ended pattern's length is kept before it is overwritten, to advance patternStartSample_.
    const std::int64_t endedLength = patternLength_;
    // The length is at least 1, so the loop in advanceBlock always makes progress.
    patternLength_ = std::max<std::int64_t>(1, roundedPosition(static_cast<float>(steps * samplesPerStep)));
    patternPosition_ = 0;

    // Signature and musical position
    const int endedNumerator = sync.timeSigNumerator;
    const int endedDenominator = sync.timeSigDenominator;
    stepsToSignature(steps, sync);
    if (first) {
        patternStartSample_ = 0;
        patternStartQuarters_ = 0.0;
    } else {
        patternStartSample_ += endedLength;
        // A zero denominator is skipped, so this never divides by zero.
        if (endedDenominator != 0) patternStartQuarters_ += 4.0 * endedNumerator / endedDenominator;
    }
    sync.tempo = bpm;
    sync.barStartPos = patternStartQuarters_;
    sync.samplePos = static_cast<double>(patternStartSample_);
    sync.sampleRate = sampleRate;

    // Patterns per channel
    std::array<int, channelCount> patterns;
    for (int channel = 0; channel < channelCount; ++channel) {
        // A playlist event names each channel's pattern. Playlist mode without an event plays
        // silentPattern, and outside playlist mode the per-channel choices are used. The clamp
        // keeps every index within the bank.
        const int pattern =
            event ? event->patterns[channel]
                  : (playlist ? silentPattern : seqsPlaying_[channel].load(std::memory_order_relaxed));
        patterns[channel] = std::clamp(pattern, 0, silentPattern);
    }

    // Events in time order: at each step, first the note-offs one sample
    // before it, then the note-ons at it.
    std::array<std::array<bool, noteCount>, channelCount> sounding{};
    // All events use note-on status, and the position is narrowed to 32 bits, which the tempo and
    // step limits keep within range.
    auto append = [this](int channel, int note, int velocity, std::int64_t position) {
        MidiEvent midi;
        midi.status = static_cast<std::uint8_t>(noteOnStatus | channel);
        midi.data1 = static_cast<std::uint8_t>(note);
        midi.data2 = static_cast<std::uint8_t>(velocity);
        midi.position = static_cast<std::uint32_t>(position);
        patternEvents_.push_back(midi);  // within the capacity reserved at construction
    };
    const float stepSamples = samplesPerStep_;
    // Each step start is rounded from the running sum, so no per-step rounding error adds up. With
    // 1837.5 samples per step the starts are 0, 1838, 3675 and 5512.
    float sum = 0.0f;
    std::int64_t stepStart = 0;
    for (int step = 0; step < steps; ++step) {
        for (int channel = 0; channel < channelCount; ++channel) {
            if (patterns[channel] == silentPattern) continue;
            const std::uint8_t* bytes = &patternBank_[static_cast<std::size_t>(patterns[channel]) * patternBytes +
                                                      static_cast<std::size_t>(step) * noteCount];
            for (int note = 0; note < noteCount; ++note) {
                // Any byte below 128 ends a held note: 0 only ends it, while 1..127 end it and
                // restart it below; 128 and above let it sustain. At step 0 nothing is sounding,
                // so no event lands at -1.
                if (bytes[note] < 128 && sounding[channel][note]) {
                    append(channel, note, 0, stepStart - 1);
                    sounding[channel][note] = false;
                }
            }
        }
        for (int channel = 0; channel < channelCount; ++channel) {
            if (patterns[channel] == silentPattern) continue;
            const std::uint8_t* bytes = &patternBank_[static_cast<std::size_t>(patterns[channel]) * patternBytes +
                                                      static_cast<std::size_t>(step) * noteCount];
            for (int note = 0; note < noteCount; ++note) {
                const std::uint8_t value = bytes[note];
                // Values 1..127 start the note with that value as its velocity.
                if (value >= 1 && value <= 127) {
                    append(channel, note, value, stepStart);
                    sounding[channel][note] = true;
                }
            }
        }
        sum += stepSamples;
        stepStart = roundedPosition(sum);
    }
    // The rounded sum and patternLength_ can differ by rounding, so the earlier one minus one
    // sample keeps the last note-off inside the pattern.
    const std::int64_t lastOff = std::min(stepStart, patternLength_) - 1;
    for (int channel = 0; channel < channelCount; ++channel) {
        for (int note = 0; note < noteCount; ++note) {
            if (sounding[channel][note]) append(channel, note, 0, lastOff);
        }
    }

    eventCursor_ = 0;
    // The position moves on even outside playlist mode; advanceBlock reports it as sourcePosition.
    playListPosition_.fetch_add(1, std::memory_order_relaxed);
}

// The event's offset within the block is its pattern position minus the pattern position at block
// start, plus shift. After a boundary 200 samples into the block, an event at 10 gets offset 210.
void MidiSequencer::appendPatternEvents(std::int64_t endPosition, std::int64_t shift) {
    while (eventCursor_ < patternEvents_.size() && patternEvents_[eventCursor_].position < endPosition) {
        MidiEvent event = patternEvents_[eventCursor_++];
        event.sampleOffset = static_cast<std::uint32_t>(event.position - patternPosition_ + shift);
        pushMidiEvent(blockEvents_, event);
    }
}

void MidiSequencer::advanceBlock() {
    SyncInfo& sync = getOwnSyncInfo();
    blockEvents_.clear();
    sync.transportChanged = false;

    // Take a pending start or stop
    const Request request = request_.exchange(Request::None, std::memory_order_acq_rel);
    // Stopping replaces the block's events with the panic events, so held notes are released.
    if (running_ && request == Request::Stop) {
        running_ = false;
        sync.playing = false;
        sync.transportChanged = true;
        blockEvents_.assign(midiPanicEvents.begin(), midiPanicEvents.end());
    } else if (!running_ && request == Request::Start) {
        // Starting clears the sync info and renders the first pattern from sample 0.
        sync = SyncInfo();
        sync.playing = true;
        sync.transportChanged = true;
        running_ = true;
        renderPattern(true);
    }
    if (!running_) return;

    // Transport position at block start
    const std::int64_t blockSize = StaticDSP::bufferSize;
    samplesLeft_ = patternLength_ - patternPosition_;
    // The quarter position counts within the current pattern, using the bar length, from the
    // pattern's starting quarter.
    sync.ppqPos = static_cast<double>(patternPosition_) / samplesPerBar_ * 4.0 + sync.barStartPos;
    // This is 0 at the very start, otherwise the samples left in the current pattern.
    sync.samplesToNextBar = sync.ppqPos == 0.0 ? 0 : static_cast<std::int32_t>(samplesLeft_);
    sync.nanoSeconds = StaticDSP::now() * 1e9;

    // Copy the block's events, rendering the next pattern at each boundary
    std::int64_t shift = 0;
    std::int64_t remaining = blockSize;
    while (true) {
        const std::int64_t left = patternLength_ - patternPosition_;
        // When the pattern ends inside the block, its remaining events are copied and the next one
        // is rendered. With 512 samples and 200 left, shift becomes 200 and 312 samples are copied
        // from the new pattern. When left equals remaining, the block ends exactly at the
        // boundary, and the next block renders at offset 0.
        if (left < remaining) {
            appendPatternEvents(patternLength_, shift);
            renderPattern(false);
            shift += left;
            remaining -= left;
            continue;
        }
        appendPatternEvents(patternPosition_ + remaining, shift);
        patternPosition_ += remaining;
        break;
    }
    sync.sourcePosition = playListPosition_.load(std::memory_order_relaxed);
}

void MidiSequencer::setName(const std::string& name) {
    // Both bases keep their own copy of the name, so each is set.
    Gizmol::setName(name);
    SyncSource::setName(name);
}

void MidiSequencer::tick() {
    // The pattern advances only while the module is active, but the sync source ticks every time.
    if (isActive()) advanceBlock();
    SyncSource::tick();
}

void MidiSequencer::processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>& outputs) {
    if (outputs.empty()) return;
    // The output holds only this block's events, which advanceBlock prepared in the tick.
    outputs[0].clear();
    appendMidiEvents(outputs[0], blockEvents_);
}

}  // namespace sarnox
