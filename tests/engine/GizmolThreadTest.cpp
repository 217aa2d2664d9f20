// Stress test: one thread edits modules, links, channels and tempo sources while another runs blocks.
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::ProbeGizmol;
using test::TestGraph;

// A sync source whose tick raises its own tempo by one before running the base tick, so the tempo
// value changes every block while the editing thread attaches, detaches and replaces it.
class TempoSource : public SyncSource {
public:
    const std::string& getOwnerId() const override { return ownerId_; }
    void tick() override {
        getOwnSyncInfo().tempo += 1.0;
        SyncSource::tick();
    }

private:
    std::string ownerId_ = "UID_tempo";
};

// Reads the tempo it follows while it processes, as a tempo follower does.
class TempoReader : public ProbeGizmol {
public:
    explicit TempoReader(const ChannelCounts& counts) : ProbeGizmol(counts) {}
    void processSamples(float** inputs, float** outputs, int frames) override {
        // Reads the tempo only when both a source and its info are present, so a module that has
        // just been detached reads nothing; the read touches the source's data on the processing
        // thread.
        if (getSyncSource() && getSyncInfo()) seenTempo_ = getSyncInfo()->tempo;
        ProbeGizmol::processSamples(inputs, outputs, frames);
    }

private:
    double seenTempo_ = 0.0;
};

// Two sample inputs, one sample output and one MIDI input and output, so case 2 finds links of
// both kinds.
ChannelCounts probeCounts() {
    ChannelCounts counts;
    counts.sampleIn = 2;
    counts.sampleOut = 1;
    counts.midiIn = 1;
    counts.midiOut = 1;
    return counts;
}

// The test passes if neither thread crashes or hangs, and at least one block ran.
TEST(GizmolThreadTest, EditsWhileBlocksRun) {
    TestGraph graph(64);
    ProbeGizmol& out = graph.add<ProbeGizmol>(probeCounts());
    std::atomic<bool> done{false};
    std::atomic<long> blocksRun{0};

    std::thread processing([&] {
        std::int64_t t = 0;
        float* samples = nullptr;
        MidiEventList midi;
        midi.reserve(Gizmol::kMidiListCapacity);
        std::vector<float*> frames(8, nullptr);
        while (!done.load()) {
            {
                // When the editing thread holds the lock, this block is counted as skipped instead
                // of being run.
                BlockLockGuard block;
                if (!block.ownsLock()) {
                    EngineLock::instance().countSkippedBlock();
                } else {
                    // Sources are ticked before the pulls, so readers see this block's tempo.
                    SyncSourceManager::instance().tickSources();
                    out.getOutputBuffer(0, t, &samples, &midi, frames.data(), frames.data());
                    out.getOutputBuffer(1, t, &samples, &midi, frames.data(), frames.data());
                    // Emptied each block so the reused list starts the next block empty.
                    midi.clear();
                    // Advances by 64, the block size the graph was built with.
                    t += 64;
                    blocksRun.fetch_add(1);
                }
            }
            // A real processing thread waits for its next period between blocks;
            // without the pause the editing thread rarely wins the lock.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    // The fixed seed makes the sequence of edits repeatable, though the thread timing still
    // varies.
    std::mt19937 random(12345);
    // Returns a value in [0, n); n must not be zero, which holds for live because it always keeps
    // out.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<Gizmol*> live{&out};
    auto tempo = std::make_unique<TempoSource>();
    SyncSourceManager::instance().registerSource(tempo.get());

    for (int step = 0; step < 1500; ++step) {
        // There are nine choices: new modules and new links each come up 2 in 9 times, and the
        // other edits 1 in 9.
        switch (pick(9)) {
            case 0:
            case 1: {  // a new module
                Gizmol& made = pick(2) ? static_cast<Gizmol&>(graph.add<TempoReader>(probeCounts()))
                                       : static_cast<Gizmol&>(graph.add<ProbeGizmol>(probeCounts(), 0.5f));
                live.push_back(&made);
                break;
            }
            case 2:
            case 3: {  // a link of matching kinds, cycles allowed
                Gizmol* producer = live[pick(live.size())];
                Gizmol* listener = live[pick(live.size())];
                if (producer->getOutputChannels().empty()) break;
                std::uint16_t output = static_cast<std::uint16_t>(pick(producer->getOutputChannels().size()));
                ChannelType kind = producer->getOutputChannels()[output].type;
                // Asks for an input of the producer's kind at position 0 or 1. A negative result
                // means there is none, and position 0 is tried next. With no match, no link is
                // made.
                int input = listener->findChannel(kind, static_cast<int>(pick(2)), true, 0);
                if (input < 0) input = listener->findChannel(kind, 0, true, 0);
                if (input >= 0) graph.link(*producer, output, *listener, static_cast<std::uint16_t>(input));
                break;
            }
            case 4: {  // a link removed
                if (!graph.links().empty()) graph.unlink(graph.links()[pick(graph.links().size())]);
                break;
            }
            case 5: {  // a module removed and destroyed
                if (live.size() < 2) break;
                // The index is drawn from 1 to size - 1 so out at index 0 survives; with three
                // live modules it is 1 or 2.
                std::size_t index = 1 + pick(live.size() - 1);
                // remove hands back ownership. The entry leaves live before the module is
                // destroyed, so no later step picks a dangling pointer.
                std::unique_ptr<Gizmol> gone = graph.remove(*live[index]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
                gone.reset();
                break;
            }
            case 6: {  // channels rebuilt while links exist
                // Non-probes cast to null. out is left alone so the two outputs the processing
                // thread pulls keep their layout.
                auto* probe = dynamic_cast<ProbeGizmol*>(live[pick(live.size())]);
                ChannelCounts counts = probeCounts();
                // One to three sample inputs and zero or one magnitude output, so existing links
                // may point past the new channels.
                counts.sampleIn = 1 + static_cast<std::uint32_t>(pick(3));
                counts.magnitudeOut = static_cast<std::uint32_t>(pick(2));
                if (probe && probe != &out) probe->rebuildChannels(counts);
                break;
            }
            case 7: {  // mode and activity
                Gizmol* module = live[pick(live.size())];
                module->setProcessingMode(static_cast<ProcessingMode>(pick(3)));
                // out is never deactivated, so the pulls always have a running module.
                if (module != &out) module->setActive(pick(4) != 0);
                break;
            }
            case 8: {  // tempo: attach, detach, or replace the source
                Gizmol* module = live[pick(live.size())];
                std::size_t what = pick(3);
                if (what == 0) {
                    module->setSyncSource(tempo.get());
                    tempo->addListener(module);
                } else if (what == 1 && module->getSyncSource()) {
                    module->sourceGone();
                    tempo->removeListener(module);
                } else if (what == 2 && pick(10) == 0) {
                    SyncSourceManager::instance().unregisterSource(tempo.get());
                    tempo = std::make_unique<TempoSource>();
                    SyncSourceManager::instance().registerSource(tempo.get());
                }
                break;
            }
        }
    }
    // The processing thread is stopped and joined before the last source is unregistered, so no
    // tick overlaps it.
    done.store(true);
    processing.join();
    SyncSourceManager::instance().unregisterSource(tempo.get());
    EXPECT_GT(blocksRun.load(), 0);
}

}  // namespace
}  // namespace sarnox
