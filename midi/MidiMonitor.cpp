// The MIDI monitor: queuing events on the processing thread, formatting them on the GUI thread.
#include "midi/MidiMonitor.h"

#include <cstdio>
#include <memory>

#include "engine/DeviceManager.h"
#include "engine/DspTables.h"
#include "engine/NonGuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "midi/MidiSinkTick.h"
#include "platform/Translation.h"

namespace sarnox {

const char* const MidiMonitor::kHeaderLine = "Tick     BO  ST D1 D2 CH Event";

namespace {

std::string eventName(const MidiEvent& event) {
    // The mask keeps the index within the 128 note names.
    const std::string& note = midiNoteNames[static_cast<std::size_t>(event.data1 & 0x7F)];
    switch (event.status & 0xF0) {
        case 0x80: return "Note Off(" + note + ")";
        // A note-on with velocity 0 is named as a note-off.
        case 0x90: return ((event.data2 & 0x7F) != 0 ? "Note On (" : "Note Off(") + note + ")";
        case 0xA0: return "PolyPres";
        case 0xB0: return "CC(" + std::to_string(event.data1 & 0x7F) + ")";
        case 0xC0: return "Program(" + std::to_string(event.data1 & 0x7F) + ")";
        case 0xD0: return "Aftertouch";
        case 0xE0: return "Pitch Bend";
        case 0xF0: return "Misc Sysex";
        default: return std::string();  // a data byte where a status belongs: no name
    }
}

}  // namespace

// Example: block time 44100, offset 10, status 0x90, data 0x3c and 0x3c give "00044100 00a 90 3c
// 3c 01 " followed by the name. The channel column is the low nibble plus one, even for system
// statuses.
std::string MidiMonitor::formatLine(std::int64_t blockTimeSamples, const MidiEvent& event) {
    char columns[96];
    std::snprintf(columns, sizeof columns, "%08lld %03x %02x %02x %02x %02d ",
                  static_cast<long long>(blockTimeSamples), static_cast<unsigned>(event.sampleOffset),
                  static_cast<unsigned>(event.status), static_cast<unsigned>(event.data1),
                  static_cast<unsigned>(event.data2), (event.status & 0x0F) + 1);
    return columns + eventName(event) + "\n";
}

MidiMonitor::MidiMonitor() {
    setType("com.sarnox.MIDIMonitor");
    namePrefix_ = "MIDI Monitor";
    channelCounts_.midiIn = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, FreezeParameter, tr("Freeze"), false, ParameterWidget::Checkbox,
                                             true, ParameterCurve::Linear));
    auto activity = std::make_unique<Parameter>(this, ActivityParameter, tr("Midi Activity"),
                                                std::string(kHeaderLine), ParameterWidget::TextArea, false, "",
                                                ParameterCurve::Linear);
    activity->setExportable(true);
    addParameter(std::move(activity));
}

// Listeners are only removed when init added them.
MidiMonitor::~MidiMonitor() {
    if (!listening_) return;
    DeviceManager::instance().removeListener(this);
    NonGuiIdleGenerator::instance().removeListener(this);
}

// The processing thread may already have queued events; draining them here discards them, and
// resetting sawBlock_ lets the next drained block start a new group.
bool MidiMonitor::init() {
    if (!allocateChannels()) return false;
    freeze_.store(false, std::memory_order_relaxed);
    parameterChanged(-1);
    // Events queued before the restart are not shown.
    ring_.drain([](const QueuedEvent&) {});
    sawBlock_ = false;
    restartLog();
    setParameterString(ActivityParameter, kHeaderLine);
    // The guard keeps a repeated init from registering this monitor twice.
    if (!listening_) {
        DeviceManager::instance().addListener(this);
        NonGuiIdleGenerator::instance().addListener(this);
        listening_ = true;
    }
    return true;
}

void MidiMonitor::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == FreezeParameter) {
        bool on = false;
        if (Parameter* parameter = getParameter(FreezeParameter)) parameter->getBool(on);
        freeze_.store(on, std::memory_order_relaxed);
    }
}

void MidiMonitor::tick(std::int64_t timeSamples) {
    // The block time is stored first, so events queued while this tick processes input carry it.
    blockTimeSamples_ = timeSamples;
    runMidiSinkTick(*this, timeSamples);
}

void MidiMonitor::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    if (inputs.empty() || inputs[0].empty()) return;
    if (freeze_.load(std::memory_order_relaxed)) return;
    // The counter only advances for blocks that queue events, so consecutive queued entries share
    // a number exactly when they came from one block.
    ++blockNumber_;
    for (const MidiEvent& event : inputs[0]) ring_.push(QueuedEvent{blockTimeSamples_, blockNumber_, event});
}

void MidiMonitor::restartLog() {
    log_.assign(kHeaderLine);
    log_ += '\n';
    lineCount_ = 0;
}

bool MidiMonitor::publishActivity() {
    // A restart is only checked when a new block begins, so a block's lines are never split.
    // Example: with 10 lines shown, a block of 5 events leaves 15 lines; the next block with
    // events restarts the log first.
    const std::size_t taken = ring_.drain([this](const QueuedEvent& queued) {
        // Each block with events starts a fresh log when the shown one is full.
        if (!sawBlock_ || queued.block != lastBlock_) {
            if (lineCount_ >= kLinesBeforeClear) restartLog();
            lastBlock_ = queued.block;
            sawBlock_ = true;
        }
        log_ += formatLine(queued.blockTimeSamples, queued.event);
        ++lineCount_;
    });
    // No notification is sent when nothing was queued, so idle calls without events leave the
    // parameter untouched.
    if (taken == 0) return false;
    setParameterString(ActivityParameter, log_);
    notifyParameterChanged(ActivityParameter);
    return true;
}

}  // namespace sarnox
