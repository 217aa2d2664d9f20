// Threading tests of held modules in scheduled voices: a Constant inside a sounding voice, skipped on its
// schedule's record, hears every value the editing thread gives it while blocks run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/BlockSchedule.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "engine/PolyphonicGizmol.h"
#include "factory/LayoutVoiceCloneSupport.h"
#include "factory/XmlPlatform.h"
#include "midi/GizmolMIDIToFreqAmp.h"
#include "modules/Constant.h"
#include "modules/ModuleTestHelpers.h"
#include "support/BlockThread.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/RecordingNotifier.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::block;
using test::describe;
using test::place;

/// A voice whose sound is a Constant's level, the extractor's gate its activity output.
std::unique_ptr<GizmolGroup> makeLevelVoice() {
    auto group = std::make_unique<GizmolGroup>();
    group->setName("Voice");
    EXPECT_TRUE(group->setChannelCounts(0, 2, 1, 0, 0, 0, 0, 0));
    auto& extractor = place<GizmolMIDIToFreqAmp>(*group);
    auto& level = place<Constant>(*group);
    test::setAndNotify(level, Constant::ValueParameter, 1.0f);
    const auto midiIn = static_cast<std::uint16_t>(group->findChannel(ChannelType::Midi, 0, true, 0));
    EXPECT_TRUE(group->addLink(describe(*group, midiIn, extractor, 0)));
    EXPECT_TRUE(group->addLink(describe(level, 0, *group, 0)));
    EXPECT_TRUE(group->addLink(describe(extractor, 2, *group, 1)));
    return group;
}

TEST(StillBlocksThreadTest, AHeldConstantInAScheduledVoiceHearsEveryValueSetWhileBlocksRun) {
    XmlPlatformScope xml;
    test::RecordingNotifier notifier;
    test::TestGraph graph{block};
    installPolyphonySupport();
    test::ProbeGizmol& notes = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    std::unique_ptr<Gizmol> voice = makeLevelVoice();
    std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, 3);
    ASSERT_NE(made, nullptr);
    PolyphonicGizmol& adapter = static_cast<PolyphonicGizmol&>(graph.adopt(std::move(made)));
    test::ProbeGizmol& sink = graph.add<test::ProbeGizmol>(test::sampleCounts(1, 0));
    graph.link(notes, 0, adapter, static_cast<std::uint16_t>(adapter.findChannel(ChannelType::Midi, 0, true, 0)));
    graph.link(adapter, 0, sink, 0);
    // Two notes, held for the whole run: two voices sound, their schedules walked together.
    notes.emit() = {test::noteOn(60), test::noteOn(64)};
    Gizmol::refreshBlockSchedules();
    ASSERT_TRUE(sink.hasCurrentBlockSchedule());

    // What the last block heard at its last sample; the notes are sent in the first block only.
    std::atomic<float> heard{-1.0f};
    std::vector<float> row(block, 0.0f);
    test::BlockThread processing(block, [&](std::int64_t time) {
        std::fill(row.begin(), row.end(), 0.0f);
        sink.pullInput(0, time, row.data());
        notes.emit().clear();
        heard.store(row[block - 1], std::memory_order_release);
    });
    const auto waitFor = [&](float expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (heard.load(std::memory_order_acquire) != expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return heard.load(std::memory_order_acquire);
    };
    // Every voice's level Constant (the clones have their own).
    std::vector<Constant*> levels;
    for (Gizmol* each : adapter.getVoices()) {
        std::vector<ParameterSource*> children;
        static_cast<GizmolGroup*>(each)->getChildSources(children);
        for (ParameterSource* child : children)
            if (auto* constant = dynamic_cast<Constant*>(child)) levels.push_back(constant);
    }
    ASSERT_EQ(levels.size(), adapter.getVoices().size());
    // Both voices' levels summed.
    EXPECT_EQ(waitFor(2.0f), 2.0f);
    for (const float value : {0.25f, -1.5f, 3.0f, 3.5f, 0.0f, 1.0f}) {
        // Blocks run on with the levels held (their steps skipped on their records), then every
        // voice's level moves, from this thread.
        processing.waitForBlocks(4);
        for (Constant* each : levels) test::setAndNotify(*each, Constant::ValueParameter, value);
        EXPECT_EQ(waitFor(2.0f * value), 2.0f * value) << value;
    }
    processing.stop();
    // The voices' schedules skipped their held modules on their records.
    int skipped = 0;
    for (Gizmol* each : adapter.getVoices()) {
        const BlockSchedule* schedule = static_cast<GizmolGroup*>(each)->getOutputConnector()->getBlockSchedule();
        const BlockSchedule::HeldRecord* records = schedule ? schedule->heldRecords() : nullptr;
        for (std::size_t k = 0; records && k < schedule->walk().size(); ++k)
            skipped += records[k].skippedAt >= 0 ? 1 : 0;
    }
    EXPECT_GT(skipped, 0);
}

}  // namespace
}  // namespace sarnox
