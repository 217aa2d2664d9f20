// MIDI to sync: tempo estimate, beat position and transport from MIDI real-time messages.
#include "midi/MIDIToSync.h"

#include <cmath>

#include "engine/DeviceManager.h"
#include "engine/DspConversions.h"
#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSourceManager.h"
#include "midi/MidiSinkTick.h"

namespace sarnox {

namespace {
constexpr std::uint8_t kSongPosition = 0xF2;
constexpr std::uint8_t kTimingClock = 0xF8;
constexpr std::uint8_t kStart = 0xFA;
constexpr std::uint8_t kContinue = 0xFB;
constexpr std::uint8_t kStop = 0xFC;
// MIDI clock sends 24 pulses per quarter note, so each clock moves the position 1/24 of a beat.
constexpr double kClocksPerQuarter = 24.0;
constexpr double kBeatsPerClock = 1.0 / 24.0;
// Fixed 4/4: a bar spans four quarter notes.
constexpr int kBeatsPerBar = 4;
}  // namespace

MIDIToSync::MIDIToSync() {
    setType("com.sarnox.MIDIToSync");
    namePrefix_ = "MIDI To Sync";
    channelCounts_.midiIn = 1;
    guiKind_ = GuiKind::None;
    capabilities_ |= GizmolCapability::TempoSource;
}

MIDIToSync::~MIDIToSync() {
    // Only a module whose init joined and registered undoes both here.
    if (!listening_) return;
    SyncSourceManager::instance().unregisterSource(this);
    DeviceManager::instance().removeListener(this);
}

bool MIDIToSync::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    {
        // The block is read by followers inside blocks: reset it under the lock.
        EngineLockGuard guard;
        // Every field goes back to its default before the fixed 4/4 signature is set.
        SyncInfo& info = getOwnSyncInfo();
        info = SyncInfo();
        info.timeSigNumerator = kBeatsPerBar;
        info.timeSigDenominator = 4;
        // Restarts the estimator: the reported tempo is 0 until a full window closes, and the
        // smoothing starts from 120.
        clockCount_ = 0;
        intervalSumMs_ = 0.0;
        tempoState_ = 120.0;
        tempoOut_ = 0.0;
        previousClockMs_ = 0;
        beatPosition_ = 0.0;
        playing_ = false;
        transportChanged_ = false;
    }
    // The source takes the module's name at once, so both names agree from the start.
    SyncSource::setName(getName());
    // The flag keeps a repeated init from joining or registering twice.
    if (!listening_) {
        DeviceManager::instance().addListener(this);
        SyncSourceManager::instance().registerSource(this);
        listening_ = true;
    }
    return true;
}

void MIDIToSync::setName(const std::string& name) {
    Gizmol::setName(name);
    SyncSource::setName(name);
}

void MIDIToSync::tick(std::int64_t timeSamples) { runMidiSinkTick(*this, timeSamples); }

void MIDIToSync::onClock(std::uint32_t timeStampMs) {
    // Stamps wrap as 32-bit milliseconds; the difference is read as signed.
    const auto intervalMs = static_cast<std::int32_t>(timeStampMs - previousClockMs_);
    // Stored even when the interval is not positive, so the next interval is measured from this
    // clock; stamps 4294967290 then 6 give 12 ms.
    previousClockMs_ = timeStampMs;
    // A clock that does not advance in time carries no tempo: the estimate keeps
    // its window (and the last tempo) instead of averaging a zero interval.
    if (intervalMs > 0) {
        intervalSumMs_ += intervalMs;
        // clockCount_ runs 0 to 29, so the window closes on the 30th positive interval, with 30
        // intervals in the sum.
        if (clockCount_ == kWindow - 1) {
            const double averageMs = intervalSumMs_ / kWindow;
            // Milliseconds per clock become BPM through 60 s / (seconds per clock × 24): an
            // average of 20.833 ms gives 120.
            const double estimate = 60.0 / (averageMs * 0.001) * (1.0 / kClocksPerQuarter);
            // Weighted 3:1 toward the new estimate: state 120 and estimate 100 give (300 + 120) /
            // 4 = 105.
            tempoState_ = (estimate * 3.0 + tempoState_) * 0.25;
            tempoOut_ = tempoState_;
            // The window starts over; the smoothed state carries into the next estimate.
            intervalSumMs_ = 0.0;
            clockCount_ = 0;
        } else {
            ++clockCount_;
        }
    }
    // Moves only while playing, also on clocks whose interval was skipped.
    if (playing_) beatPosition_ += kBeatsPerClock;
}

void MIDIToSync::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    // Cleared each block, so the flag marks only a block that held start, continue or stop.
    transportChanged_ = false;
    if (!inputs.empty()) {
        for (const MidiEvent& event : inputs[0]) {
            // The whole status byte is compared, since these messages carry no channel.
            switch (event.status) {
                case kSongPosition: {
                    // A 14-bit count of sixteenth notes, low seven bits in data1; data1 0 and
                    // data2 1 give 128 sixteenths, so beat 32.
                    const auto sixteenths = static_cast<std::uint16_t>(event.data1 + 128 * event.data2);
                    beatPosition_ = sixteenths * 0.25;
                    break;
                }
                case kTimingClock: onClock(event.timeStamp); break;
                case kStart:
                // Start is handled like continue: neither resets the beat position.
                case kContinue:
                    transportChanged_ = true;
                    playing_ = true;
                    break;
                case kStop:
                    transportChanged_ = true;
                    playing_ = false;
                    break;
                default: break;
            }
        }
    }
    // Filled every block, also with no input, so the time and position stay current.
    fillTransportBlock();
}

void MIDIToSync::fillTransportBlock() {
    SyncInfo& info = getOwnSyncInfo();
    info.tempo = tempoOut_;
    info.nanoSeconds = StaticDSP::now() * 1e9;
    info.ppqPos = beatPosition_;
    // Rounds down to a multiple of four quarters: beat 9.5 gives trunc(2.375) = 2, so a bar start
    // of 8.
    info.barStartPos = std::trunc(beatPosition_ * 0.25) * 4.0;
    info.cycleStartPos = 0.0;
    info.cycleEndPos = 0.0;
    info.smpteOffset = 0;
    info.smpteFrameRate = 0;
    info.flags = 0;
    info.timeSigNumerator = kBeatsPerBar;
    info.timeSigDenominator = 4;
    info.samplesToNextBar = samplesUntilBeat(info.tempo, beatPosition_, info.barStartPos, kBeatsPerBar);
    info.playing = playing_;
    // The last transport message of the block wins: start then stop leaves playing false with
    // transportChanged true.
    info.transportChanged = transportChanged_;
}

}  // namespace sarnox
