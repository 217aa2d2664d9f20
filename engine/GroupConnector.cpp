// The group connectors: copying the group's inputs in, collecting the inside's outputs.
#include "engine/GroupConnector.h"

#include <algorithm>
#include <cstring>

#include "engine/GizmolGroup.h"
#include "engine/MidiListAppend.h"

namespace sarnox {

GroupConnector::GroupConnector(Kind kind, GizmolGroup& group) : kind_(kind), group_(group) {
    setType("com.sarnox.GroupConnector");
    namePrefix_ = "GroupConnector";
    guiKind_ = GuiKind::None;
    capabilities_ = 0;
}

bool GroupConnector::setChannelCounts(const ChannelCounts& counts) {
    return changeChannelCounts(counts);
}

void GroupConnector::setInputPointers(float** samples, std::vector<MidiEventList>* midi, float*** magnitudes,
                                      float*** frequencies, std::int64_t timeSamples) {
    fedSamples_ = samples;
    fedMidi_ = midi;
    fedMagnitudes_ = magnitudes;
    fedFrequencies_ = frequencies;
    fedTime_ = timeSamples;
}

bool GroupConnector::pullInputs(std::int64_t timeSamples) {
    // The output connector pulls the inside: its schedule runs the inside first, flat.
    if (kind_ == Kind::Output && isActive()) walkBlockSchedule(timeSamples);
    return pullInputHalf(timeSamples);
}

void GroupConnector::clearMixBuffers() {
    // A summed input reads its own buffer: zeroed for the next sum (nothing to do when none is summed).
    zeroSummedInputs();
    clearMidiInputs();
}

void GroupConnector::deliver() {
    const std::int64_t timeSamples = getCurrentTime();
    if (!isFedFor(timeSamples) || deliveredTime_ == timeSamples) return;
    Gizmol::processAll();
    deliveredTime_ = timeSamples;
}

void GroupConnector::processAll() {
    if (kind_ != Kind::Input) return;
    const std::int64_t timeSamples = getCurrentTime();
    const bool fromInside = !isFedFor(timeSamples);
    // The group feeds the connector (and has it deliver before the inside runs).
    if (fromInside) group_.processFromInside(timeSamples);
    deliver();
    if (fromInside) group_.finishInsidePull();
    fedTime_ = -1;
    deliveredTime_ = -1;
}

void GroupConnector::processSamples(float** /*inputs*/, float** outputs, int frames) {
    const std::uint32_t count = getChannelCounts().sampleOut;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frames);
    for (std::uint32_t i = 0; i < count; ++i) std::memcpy(outputs[i], fedSamples_[i], bytes);
}

void GroupConnector::processMagnitudes(float*** /*inputs*/, float*** outputs, int frameLength) {
    const std::uint32_t count = getChannelCounts().magnitudeOut;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frameLength);
    for (std::uint32_t i = 0; i < count; ++i)
        for (int f = 0; f < getFramesPerBlock(); ++f) std::memcpy(outputs[i][f], fedMagnitudes_[i][f], bytes);
}

void GroupConnector::processFrequencies(float*** /*inputs*/, float*** outputs, int frameLength) {
    const std::uint32_t count = getChannelCounts().frequencyOut;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frameLength);
    for (std::uint32_t i = 0; i < count; ++i)
        for (int f = 0; f < getFramesPerBlock(); ++f) std::memcpy(outputs[i][f], fedFrequencies_[i][f], bytes);
}

void GroupConnector::processMidi(std::vector<MidiEventList>& /*inputs*/, std::vector<MidiEventList>& outputs) {
    if (!fedMidi_) return;
    const std::size_t count = std::min(outputs.size(), fedMidi_->size());
    for (std::size_t i = 0; i < count; ++i) {
        outputs[i].clear();
        appendMidiEvents(outputs[i], (*fedMidi_)[i]);
    }
}

}  // namespace sarnox
