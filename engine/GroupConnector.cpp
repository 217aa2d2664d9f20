// The group connectors: copying the group's inputs in, collecting the inside's outputs.
#include "engine/GroupConnector.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/MidiListAppend.h"

namespace sarnox {

GroupConnector::GroupConnector(Kind kind, GizmolGroup& group) : kind_(kind), group_(group) {
    setType("com.sarnox.GroupConnector");
    namePrefix_ = "GroupConnector";
    guiKind_ = GuiKind::None;
    capabilities_ = 0;
    // The input connector of a group fed MIDI alone changes nothing in a block that brings no events.
    if (kind == Kind::Input) trackOutputChanges();
}

namespace {
std::atomic<bool> handOutInPlaceAllowed{true};
}

void GroupConnector::setHandOutInPlace(bool allowed) {
    handOutInPlaceAllowed.store(allowed, std::memory_order_relaxed);
}

bool GroupConnector::setChannelCounts(const ChannelCounts& counts) {
    EngineLockGuard guard;
    sampleHandOut_ = nullptr;
    const bool ok = changeChannelCounts(counts);
    if (ok && kind_ == Kind::Input && counts.sampleOut > 0) {
        handOut_.assign(counts.sampleOut, nullptr);
        sampleHandOut_ = handOut_.data();
    }
    fedSteady_.assign(ok && kind_ == Kind::Input ? counts.sampleOut : 0u, std::uint8_t{0});
    steady_.assign(fedSteady_.size(), std::uint8_t{0});
    steadyTime_ = -1;
    return ok;
}

void GroupConnector::clearOutputs() {
    std::fill(handOut_.begin(), handOut_.end(), nullptr);
    steadyTime_ = -1;
    Gizmol::clearOutputs();
}

void GroupConnector::setInputPointers(float** samples, std::vector<MidiEventList>* midi, float*** magnitudes,
                                      float*** frequencies, std::int64_t timeSamples, bool handOutInPlace,
                                      const Gizmol* steadyFrom) {
    for (std::size_t i = 0; i < fedSteady_.size(); ++i)
        fedSteady_[i] = steadyFrom && steadyFrom->isSampleInputConstant(static_cast<std::uint32_t>(i)) ? 1 : 0;
    Feed& feed = *feed_;
    feed.inPlace = handOutInPlace && handOutInPlaceAllowed.load(std::memory_order_relaxed);
    feed.samples = samples;
    feed.midi = midi;
    feed.magnitudes = magnitudes;
    feed.frequencies = frequencies;
    feed.time = timeSamples;
    // A connector holding still (see processAll) delivers a block that brings events.
    if (midi) {
        for (const MidiEventList& list : *midi) {
            if (list.empty()) continue;
            wakeUp();
            break;
        }
    }
}

void GroupConnector::keepFeedIn(Feed* feed) {
    feed_ = feed ? feed : &ownFeed_;
    *feed_ = Feed();
}

bool GroupConnector::runsInAnyOrder() const { return kind_ == Kind::Input && group_.isFedByOwner(); }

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
    feed_->time = -1;
    deliveredTime_ = -1;
    const ChannelCounts& counts = getChannelCounts();
    if (counts.sampleOut == 0 && counts.magnitudeOut == 0 && counts.frequencyOut == 0) {
        bool events = false;
        for (const MidiEventList& list : getMidiOutputs()) events = events || !list.empty();
        if (!events) {
            keepOutputs();
            // Fed by its owner before every pull of the inside, it has nothing to deliver
            // until a feed brings events, and that feed wakes it: its blocks may be skipped.
            if (group_.isFedByOwner()) holdStill();
        }
    }
}

void GroupConnector::processSamples(float** /*inputs*/, float** outputs, int frames) {
    const std::uint32_t count = getChannelCounts().sampleOut;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frames);
    float** const fedSamples = feed_->samples;
    const bool inPlace = feed_->inPlace && handOut_.size() >= count;
    std::fill(handOut_.begin(), handOut_.end(), nullptr);
    if (inPlace) {
        // The group's inputs fed by one producer done with this block: that producer's row
        // is the group's input pointer and stays as it is until the producer's next block.
        const std::int64_t timeSamples = getCurrentTime();
        const std::vector<ChannelInfo>& groupInputs = group_.getInputChannels();
        for (const InputLink& link : group_.getInputLinks()) {
            const Gizmol* producer = link.producer;
            if (!producer || link.listenerChannelId >= groupInputs.size()) continue;
            const ChannelInfo& input = groupInputs[link.listenerChannelId];
            if (input.type != ChannelType::Samples || input.linkCount != 1 || input.index >= count) continue;
            if (!producer->isActive() || producer->isPulling() || producer->getLastTime() != timeSamples) continue;
            handOut_[input.index] = fedSamples[input.index];
        }
        sampleHandOutVersion_ = graphVersion();
    }
    for (std::uint32_t i = 0; i < count; ++i)
        if (!handOut_[i]) std::memcpy(outputs[i], fedSamples[i], bytes);
    // What was delivered holds one value where the fed row did.
    std::copy(fedSteady_.begin(), fedSteady_.end(), steady_.begin());
    steadyTime_ = getCurrentTime();
}

bool GroupConnector::isSampleOutputConstant(std::uint16_t channelId) const {
    if (kind_ != Kind::Input || steadyTime_ != getCurrentTime() || steadyTime_ < 0) return false;
    const std::vector<ChannelInfo>& outputs = getOutputChannels();
    if (channelId >= outputs.size() || outputs[channelId].type != ChannelType::Samples) return false;
    const std::uint32_t index = outputs[channelId].index;
    return index < steady_.size() && steady_[index] != 0;
}

void GroupConnector::processMagnitudes(float*** /*inputs*/, float*** outputs, int frameLength) {
    const std::uint32_t count = getChannelCounts().magnitudeOut;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frameLength);
    float*** const fed = feed_->magnitudes;
    for (std::uint32_t i = 0; i < count; ++i)
        for (int f = 0; f < getFramesPerBlock(); ++f) std::memcpy(outputs[i][f], fed[i][f], bytes);
}

void GroupConnector::processFrequencies(float*** /*inputs*/, float*** outputs, int frameLength) {
    const std::uint32_t count = getChannelCounts().frequencyOut;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(frameLength);
    float*** const fed = feed_->frequencies;
    for (std::uint32_t i = 0; i < count; ++i)
        for (int f = 0; f < getFramesPerBlock(); ++f) std::memcpy(outputs[i][f], fed[i][f], bytes);
}

void GroupConnector::processMidi(std::vector<MidiEventList>& /*inputs*/, std::vector<MidiEventList>& outputs) {
    std::vector<MidiEventList>* const fedMidi = feed_->midi;
    if (!fedMidi) return;
    const std::size_t count = std::min(outputs.size(), fedMidi->size());
    for (std::size_t i = 0; i < count; ++i) {
        const MidiEventList& fed = (*fedMidi)[i];
        if (outputs[i].empty() && fed.empty()) continue;  // most blocks bring no events
        outputs[i].clear();
        appendMidiEvents(outputs[i], fed);
    }
}

}  // namespace sarnox
