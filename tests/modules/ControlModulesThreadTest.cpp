// The envelope, control and trigger modules while the GUI thread changes their parameters and blocks run.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/SyncSource.h"
#include "modules/ADSREnvelope.h"
#include "modules/Accum.h"
#include "modules/Clip.h"
#include "modules/Counter.h"
#include "modules/EnvelopeFollower.h"
#include "modules/ExpEnvelope.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/SampleAndHold.h"
#include "modules/SyncExtractor.h"
#include "modules/Trigger.h"
#include "modules/TriggerClock.h"
#include "support/BlockThread.h"

namespace sarnox {
namespace {

using test::block;
using test::ScriptedSource;
using test::TestGraph;

// Each tick sets tempo to 120 and playing to true, then advances samplesToNextBar by 37 modulo 200
// before the base tick. From 0 the count runs 37, 74, 111, 148, 185, then wraps to 22, so the bar
// position keeps moving while the tempo stays fixed.
class TempoSource : public SyncSource {
public:
    // Returns a reference to the member, so the id stays valid for as long as this source lives.
    const std::string& getOwnerId() const override { return ownerId_; }
    void tick() override {
        SyncInfo& info = getOwnSyncInfo();
        info.tempo = 120.0;
        info.playing = true;
        info.samplesToNextBar = (info.samplesToNextBar + 37) % 200;
        SyncSource::tick();
    }

private:
    std::string ownerId_ = "UID_tempo";
};

// A block thread pulls every output of ten modules while this thread changes their parameters and
// resets them under the engine lock. Afterwards a final render checks that the counter stays
// within the bounds it was last given.
TEST(ControlModulesThreadTest, ParameterChangesAndEngineRestartsWhileBlocksRun) {
    TestGraph graph(block);
    TempoSource tempo;
    ScriptedSource& source = graph.add<ScriptedSource>(6);
    std::vector<float> signal(4 * block);
    // Every 29th sample is a spike of 1.0. The rest follow 0.01 × (i % 13) − 0.05, which lies
    // between −0.05 and 0.07; for example i = 1 gives −0.04 and i = 12 gives 0.07.
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = (i % 29 == 0) ? 1.0f : 0.01f * (i % 13) - 0.05f;
    // All six source channels play the same signal, so every input of every module gets one.
    for (int k = 0; k < 6; ++k) source.play(k, signal, 0.0f);

    ADSREnvelope& adsr = graph.add<ADSREnvelope>();
    ExpEnvelope& exp = graph.add<ExpEnvelope>();
    EnvelopeFollower& follower = graph.add<EnvelopeFollower>();
    Accum& accum = graph.add<Accum>();
    Clip& clip = graph.add<Clip>();
    SampleAndHold& hold = graph.add<SampleAndHold>();
    Trigger& trigger = graph.add<Trigger>();
    TriggerClock& clock = graph.add<TriggerClock>();
    Counter& counter = graph.add<Counter>();
    SyncExtractor& extractor = graph.add<SyncExtractor>();
    // The block thread and the reset step both walk this one list, so a module left out of it is
    // neither processed nor reset.
    std::vector<Gizmol*> modules{&adsr, &exp, &follower, &accum, &clip, &hold, &trigger, &clock, &counter, &extractor};
    for (Gizmol* module : modules) {
        // Input k takes source channel k % 6, so a module with more than six inputs wraps back
        // onto channel 0.
        for (std::size_t k = 0; k < module->getInputChannels().size(); ++k)
            graph.link(source, static_cast<std::uint16_t>(k % 6), *module, static_cast<std::uint16_t>(k));
    }
    // Only the trigger and the sync extractor are bound to the tempo source, and each is both
    // given it and registered as its listener.
    for (Gizmol* module : {static_cast<Gizmol*>(&trigger), static_cast<Gizmol*>(&extractor)}) {
        module->setSyncSource(&tempo);
        tempo.addListener(module);
    }

    // Eight null frame pointers are passed as the last two arguments of every getOutputBuffer call
    // in the block thread.
    std::vector<float*> frames(8, nullptr);
    MidiEventList midi;
    // The MIDI list gets its capacity once, before the thread starts, and the same list is reused
    // for every output pull.
    midi.reserve(Gizmol::kMidiListCapacity);
    {
        // The braces limit the block thread to this scope, so it is gone before the counter's
        // bounds are set and checked. Each block first ticks the tempo, then asks every module for
        // each of its output channels at that block's time.
        test::BlockThread processing(block, [&](std::int64_t time) {
            tempo.tick();
            float* samples = nullptr;
            for (Gizmol* module : modules) {
                for (std::size_t c = 0; c < module->getOutputChannels().size(); ++c) {
                    module->getOutputBuffer(static_cast<std::uint16_t>(c), time, &samples, &midi, frames.data(),
                                            frames.data());
                }
            }
        });

        // The fixed seed 7 makes the sequence of parameter ids and values the same on every run.
        std::mt19937 random(7);
        auto uniform = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        // The 600 steps cycle through eight cases, so each kind of change happens 75 times, and 75
        // of the steps are full resets.
        for (int step = 0; step < 600; ++step) {
            switch (step % 8) {
                // random() % 4 picks parameter ids 0 to 3 of the envelope.
                case 0: test::setAndNotify(adsr, static_cast<int>(random() % 4), uniform(0.0f, 50.0f)); break;
                case 1: test::setAndNotify(exp, ExpEnvelope::DecayParameter, uniform(0.0f, 200.0f)); break;
                case 2: test::setAndNotify(follower, static_cast<int>(random() % 2), uniform(1.0f, 100.0f)); break;
                case 3:
                    test::setAndNotify(accum, static_cast<int>(random() % 2), static_cast<float>(random() % 4));
                    break;
                case 4:
                    test::setAndNotify(hold, SampleAndHold::TriggerTypeParameter, static_cast<float>(random() % 3));
                    break;
                case 5:
                    test::setAndNotify(trigger, static_cast<int>(random() % 2), static_cast<float>(random() % 3));
                    test::setAndNotify(clock, TriggerClock::ActiveParameter, static_cast<float>(random() % 2));
                    break;
                case 6:
                    test::setAndNotify(counter, static_cast<int>(random() % 2), uniform(-20.0f, 20.0f));
                    test::setAndNotify(clip, static_cast<int>(random() % 2), uniform(-3.0f, 3.0f));
                    break;
                // Under the engine lock, every module clears its outputs and then resets its
                // state, as an engine restart would, while blocks keep running on the other
                // thread.
                default: {
                    EngineLockGuard lock;
                    for (Gizmol* module : modules) {
                        module->clearOutputs();
                        module->resetState();
                    }
                    break;
                }
            }
            // Steps 0, 50, …, 550 (twelve in all) wait for a block, so changes are spread across
            // blocks rather than all landing before the first one.
            if (step % 50 == 0) processing.waitForBlocks(1);
        }
        // Two more blocks run after the last change before the thread's scope ends.
        processing.waitForBlocks(2);
    }

    // Once the bounds stop changing, the count keeps within them.
    test::setAndNotify(counter, Counter::MinValueParameter, 2.0f);
    test::setAndNotify(counter, Counter::MaxValueParameter, 5.0f);
    // The graph time jumps to 1 << 30 (1073741824) before rendering.
    graph.setTime(1 << 30);
    // Two blocks of the counter's output are rendered, and each sample must lie in [2, 5].
    const auto out = test::render(graph, counter, 2);
    for (float y : out[0]) {
        ASSERT_GE(y, 2.0f);
        ASSERT_LE(y, 5.0f);
    }
}

}  // namespace
}  // namespace sarnox
