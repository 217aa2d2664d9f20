// A small graph of modules for tests: owns them, links them as a group does, runs blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/LinkDescription.h"

namespace sarnox::test {

/// Owns a set of modules and plays the part of their group: links are
/// recorded at both ends as GizmolGroup::addLink records them (the input link
/// on the listener, then the link counts), every edit under the engine lock.
/// Blocks run on the calling thread under BlockLockGuard, so they count as
/// processing-thread blocks for RealtimeWatch.
///
/// The constructor switches the DSP settings to the given block size (and FFT
/// size and overlap) with StaticDSP::reinitializeForTests.
class TestGraph {
public:
    explicit TestGraph(int blockSize = 64, int fftSize = 512, int fftOverlap = 2, int sampleRateHz = 44100);
    ~TestGraph();
    TestGraph(const TestGraph&) = delete;
    TestGraph& operator=(const TestGraph&) = delete;

    /// Makes a module, runs its init() (a failure fails the test) and keeps it.
    template <typename Module, typename... Args>
    Module& add(Args&&... args) {
        auto module = std::make_unique<Module>(std::forward<Args>(args)...);
        Module& made = *module;
        adopt(std::move(module));
        return made;
    }

    /// Keeps a module made elsewhere, after running its init().
    Gizmol& adopt(std::unique_ptr<Gizmol> module);

    /// Links producer output channel to listener input channel; returns the description.
    LinkDescription link(Gizmol& producer, std::uint16_t outputChannel, Gizmol& listener, std::uint16_t inputChannel);

    /// Removes a link made by link() (the listener's input link and both counts).
    void unlink(const LinkDescription& link);

    /// Unlinks everything touching the module, detaches it from its tempo
    /// source, takes it out under the lock and hands it back (the caller
    /// deletes it, or lets it go).
    std::unique_ptr<Gizmol> remove(Gizmol& module);

    /// One pull of the module's output channel at timeSamples, as a block:
    /// under BlockLockGuard (false when the lock was busy: the block skipped).
    /// sampleOut receives the buffer for a sample channel; midiOut, when
    /// given, receives the events of a MIDI channel. Answers getOutputBuffer's result
    /// (or -1 when the block was skipped).
    int pull(Gizmol& module, std::uint16_t outputChannel, std::int64_t timeSamples, float** sampleOut = nullptr,
             MidiEventList* midiOut = nullptr, float** magnitudeOut = nullptr, float** frequencyOut = nullptr);

    /// Pulls sample output channel of the module at the graph's running time,
    /// then advances that time by one block; answers the buffer (null when the
    /// block was skipped or nothing was handed out).
    float* runBlock(Gizmol& module, std::uint16_t outputChannel = 0);

    /// runBlock for a MIDI output channel: the events of the block (room for 512
    /// reserved first, so that the block itself allocates nothing).
    MidiEventList runMidiBlock(Gizmol& module, std::uint16_t outputChannel = 0);

    /// The running time of runBlock (starts at 0).
    std::int64_t time() const { return time_; }
    void setTime(std::int64_t timeSamples) { time_ = timeSamples; }

    int blockSize() const { return blockSize_; }

    /// The links made and not removed, in order.
    const std::vector<LinkDescription>& links() const { return links_; }

    /// The modules kept, in the order added.
    const std::vector<std::unique_ptr<Gizmol>>& modules() const { return modules_; }

private:
    int blockSize_;
    std::int64_t time_ = 0;
    std::vector<std::unique_ptr<Gizmol>> modules_;
    std::vector<LinkDescription> links_;
    MidiEventList midiScratch_;
    std::vector<float*> magnitudeScratch_;
    std::vector<float*> frequencyScratch_;
};

}  // namespace sarnox::test
