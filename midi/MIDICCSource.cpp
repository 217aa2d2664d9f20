// Controller parameters, their updates from control changes, and the learn state.
#include "midi/MIDICCSource.h"

#include <cstdio>
#include <memory>

#include "engine/DspTables.h"
#include "engine/Parameter.h"

namespace sarnox {

namespace {
// High nibble of a control change's status; the channel nibble is masked off before comparing, so
// all 16 channels match.
constexpr std::uint8_t kControlChange = 0xB0;
// Multiplying a 7-bit value by this maps it onto 0 to 1: 127 gives 1.0, 64 gives about 0.504.
constexpr float kInverse127 = 1.0f / 127.0f;
}  // namespace

std::string MIDICCSource::controllerParameterName(int controller) {
    char number[8];
    // Masking with 0x7F keeps the index inside the 128-entry name table, and "%03d" pads the
    // number, so 7 becomes "007".
    std::snprintf(number, sizeof number, "%03d", controller & 0x7F);
    return std::string("CC_") + number + " " + midiControllerNames[static_cast<std::size_t>(controller & 0x7F)];
}

void MIDICCSource::createCCParameters(int idOffset) {
    // Stored before the parameters are made so that applyIncomingCCs maps controller n to this
    // offset + n.
    idOffset_ = idOffset;
    for (int n = 0; n < kControllerCount; ++n) {
        auto parameter = std::make_unique<Parameter>(this, idOffset + n, controllerParameterName(n), 0.0f,
                                                     ParameterWidget::NoGui, true, "", 0, 0.0f, 1.0f, 0.1f,
                                                     ParameterCurve::Linear);
        // The values follow live MIDI, so they are left out of saved layouts.
        parameter->setSaveable(false);
        addParameter(std::move(parameter));
    }
}

void MIDICCSource::applyIncomingCCs(const MidiEventList& events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MidiEvent& event = events[i];
        if ((event.status & 0xF0) != kControlChange) continue;
        const int id = idOffset_ + (event.data1 & 0x7F);
        // Only the block's first event can be learned, so each block offers at most one candidate;
        // later control changes in the block still set their parameters.
        if (i == 0) offerLearnedId(id);
        const float value = static_cast<float>(event.data2 & 0x7F) * kInverse127;
        setParameterFloat(id, value);
        // Notifying after the set lets linked targets see the new value.
        notifyParameterChanged(id);
    }
}

void MIDICCSource::offerLearnedId(int id) {
    int state = learnState_.load(std::memory_order_acquire);
    // Only a running learn takes the id; a learn ended meanwhile keeps its idle state.
    while (state != kIdle) {
        // On failure compare_exchange_weak reloads state, so a poll or cancel that made the learn
        // idle meanwhile ends the loop and drops the id; a spurious failure just retries.
        if (learnState_.compare_exchange_weak(state, id, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

bool MIDICCSource::pollLearnedParameter(Parameter*& learned) {
    int state = learnState_.load(std::memory_order_acquire);
    // The first poll only arms the learn: idle becomes waiting, and from then on offerLearnedId
    // records ids.
    if (state == kIdle) {
        learnState_.store(kWaiting, std::memory_order_release);
        return false;
    }
    // Learning, but nothing recorded yet.
    if (state == kWaiting) return false;
    // Take the recorded id; a newer one recorded in between is taken instead.
    while (!learnState_.compare_exchange_weak(state, kIdle, std::memory_order_acq_rel, std::memory_order_acquire)) {
        if (state == kIdle || state == kWaiting) return false;
    }
    // The learn has already ended here, so a missing parameter answers false without restarting
    // it.
    learned = getParameter(state);
    return learned != nullptr;
}

// A later offerLearnedId finds idle and records nothing.
void MIDICCSource::cancelLearn() { learnState_.store(kIdle, std::memory_order_release); }

}  // namespace sarnox
