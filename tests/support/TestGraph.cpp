// The test graph helper.
#include "support/TestGraph.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/StaticDSP.h"

namespace sarnox::test {

// Reinitializes StaticDSP's global settings for each graph. The magnitude and frequency scratch
// arrays of 8 null pointers stand in when pull is given no destination.
TestGraph::TestGraph(int blockSize, int fftSize, int fftOverlap, int sampleRateHz) : blockSize_(blockSize) {
    StaticDSP::reinitializeForTests(sampleRateHz, blockSize, fftSize, fftOverlap);
    midiScratch_.reserve(Gizmol::kMidiListCapacity);
    magnitudeScratch_.assign(8, nullptr);
    frequencyScratch_.assign(8, nullptr);
}

TestGraph::~TestGraph() {
    // Links first, so no module is deleted while another still points at it.
    while (!links_.empty()) unlink(links_.back());
    modules_.clear();
}

// init failure is reported with EXPECT, so the module is still adopted. The reference is taken
// before the pointer is moved into modules_, which is changed only under the engine lock.
Gizmol& TestGraph::adopt(std::unique_ptr<Gizmol> module) {
    EXPECT_TRUE(module->init()) << "init failed for " << module->getType();
    Gizmol& kept = *module;
    EngineLockGuard guard;
    modules_.push_back(std::move(module));
    return kept;
}

// The link is added to the listener and recorded first; only then are both ends told they are
// linked.
LinkDescription TestGraph::link(Gizmol& producer, std::uint16_t outputChannel, Gizmol& listener,
                                std::uint16_t inputChannel) {
    LinkDescription description(producer.getId(), outputChannel, listener.getId(), inputChannel);
    EngineLockGuard guard;
    listener.addInputLink(&producer, description);
    links_.push_back(description);
    listener.inputLinked(inputChannel);
    producer.outputLinked(outputChannel);
    return description;
}

// Both ends are looked up by id, and either may already be gone. A missing end is skipped, and a
// link not in links_ is ignored.
void TestGraph::unlink(const LinkDescription& link) {
    EngineLockGuard guard;
    Gizmol* listener = findGizmolById(link.listenerId);
    Gizmol* producer = findGizmolById(link.producerId);
    if (listener) {
        listener->removeInputLink(link);
        listener->inputUnlinked(link.listenerChannel);
    }
    if (producer) producer->outputUnlinked(link.producerChannel);
    auto found = std::find(links_.begin(), links_.end(), link);
    if (found != links_.end()) links_.erase(found);
}

std::unique_ptr<Gizmol> TestGraph::remove(Gizmol& module) {
    EngineLockGuard guard;
    // The touching links are copied first, because unlink erases from links_ and would invalidate
    // a loop over it.
    std::vector<LinkDescription> touching;
    for (const LinkDescription& link : links_)
        if (link.producerId == module.getId() || link.listenerId == module.getId()) touching.push_back(link);
    for (const LinkDescription& link : touching) unlink(link);
    // Out of its tempo source's list too, so no tick reaches it while it is destroyed.
    if (module.getSyncSource()) module.setSyncSource(nullptr);
    auto found = std::find_if(modules_.begin(), modules_.end(),
                              [&](const std::unique_ptr<Gizmol>& kept) { return kept.get() == &module; });
    // A module this graph does not own answers nullptr, but only after its links and sync source
    // have been dropped.
    if (found == modules_.end()) return nullptr;
    std::unique_ptr<Gizmol> taken = std::move(*found);
    modules_.erase(found);
    return taken;
}

int TestGraph::pull(Gizmol& module, std::uint16_t outputChannel, std::int64_t timeSamples, float** sampleOut,
                    MidiEventList* midiOut, float** magnitudeOut, float** frequencyOut) {
    BlockLockGuard block;
    // When the block lock cannot be taken, the block is counted as skipped in EngineLock and -1 is
    // answered without pulling.
    if (!block.ownsLock()) {
        EngineLock::instance().countSkippedBlock();
        return -1;
    }
    float* samples = nullptr;
    MidiEventList* midi = midiOut ? midiOut : &midiScratch_;
    int answer = module.getOutputBuffer(outputChannel, timeSamples, sampleOut ? sampleOut : &samples, midi,
                                        magnitudeOut ? magnitudeOut : magnitudeScratch_.data(),
                                        frequencyOut ? frequencyOut : frequencyScratch_.data());
    // Only the scratch list is cleared; a caller's midiOut keeps the events for the caller.
    midiScratch_.clear();
    return answer;
}

float* TestGraph::runBlock(Gizmol& module, std::uint16_t outputChannel) {
    float* samples = nullptr;
    int answer = pull(module, outputChannel, time_, &samples);
    // Time advances by one block even when the pull fails; any answer that is not positive gives
    // nullptr.
    time_ += blockSize_;
    return answer > 0 ? samples : nullptr;
}

MidiEventList TestGraph::runMidiBlock(Gizmol& module, std::uint16_t outputChannel) {
    MidiEventList events;
    // Reserved here, before the block is entered, so collecting events inside the pull need not
    // grow the list.
    events.reserve(512);
    pull(module, outputChannel, time_, nullptr, &events);
    time_ += blockSize_;
    return events;
}

}  // namespace sarnox::test
