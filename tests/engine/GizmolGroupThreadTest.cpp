// Stress tests: children, links, channel counts and link operations change while another thread runs blocks.
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/LinkCommandHistory.h"
#include "engine/MessageServer.h"
#include "engine/OperationGizmolsLink.h"
#include "engine/OperationGizmolsUnlink.h"
#include "engine/SyncSourceManager.h"
#include "support/BlockThread.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::describe;
using test::Follower;
using test::oneOfEach;
using test::place;
using test::placeGroup;
using test::ProbeGizmol;
using test::sampleCounts;
using test::TestGraph;

// Blocks on a thread of their own: tick the tempo sources, pull the consumer's
// sample and MIDI outputs (the first sample goes to lastSample), and let a sink
// inside the group pull from inside every other block.
class GroupBlocks {
public:
    // The heard_ buffer is one block long, so the inner sink's pull always has room for blockSize
    // samples. The frames_ vector holds 64 null frame pointers and is passed as both frame
    // arguments. The thread is created last, after every buffer it touches exists.
    GroupBlocks(Gizmol& consumer, Gizmol& innerSink, int blockSize)
        : heard_(static_cast<std::size_t>(blockSize)), frames_(64, nullptr) {
        // Reserved before the thread starts, so the list already has its capacity when the first
        // block runs.
        midi_.reserve(Gizmol::kMidiListCapacity);
        // The lambda holds this, consumer and innerSink by reference, so all three must outlive
        // the thread. It is called with t, the start time of each block.
        thread_ = std::make_unique<test::BlockThread>(blockSize, [this, &consumer, &innerSink,
                                                                  blockSize](std::int64_t t) {
            // Tempo sources are ticked at the start of every block, before any output is pulled.
            SyncSourceManager::instance().tickSources();
            // With blockSize 64, t = 0, 64, 128 gives t / blockSize = 0, 1, 2. So the sink pulls
            // at 0 and 128 but not at 64, which means every other block.
            if ((t / blockSize) % 2 == 0) innerSink.pullInput(0, t, heard_.data());
            float* samples = nullptr;
            // lastSample_ changes only when output 0 reports a positive count and sets a non-null
            // pointer. A block that yields nothing leaves the previous value in place.
            if (consumer.getOutputBuffer(0, t, &samples, &midi_, frames_.data(), frames_.data()) > 0 && samples)
                lastSample_.store(samples[0]);
            // Output 1 is the MIDI output in the oneOfEach setups. Its result is ignored, and
            // midi_ is cleared right after, so events never pile up from one block to the next.
            consumer.getOutputBuffer(1, t, &samples, &midi_, frames_.data(), frames_.data());
            midi_.clear();
        });
    }

    void stop() { thread_->stop(); }
    long blocks() const { return thread_->blocks(); }
    float lastSample() const { return lastSample_.load(); }
    // Blocks the calling test thread until the block thread has run n more blocks.
    void waitForBlocks(long n) const { thread_->waitForBlocks(n); }

private:
    std::vector<float> heard_;
    std::vector<float*> frames_;
    MidiEventList midi_;
    // Atomic because the block thread writes it while the test thread reads it.
    std::atomic<float> lastSample_{0.0f};
    std::unique_ptr<test::BlockThread> thread_;  // last: stopped before the buffers it uses go
};

// A random link between two members of the group (the group's id standing for
// its connectors), of matching kinds most of the time; the group refuses the rest.
LinkDescription randomLink(GizmolGroup& group, const std::vector<Gizmol*>& members, std::mt19937& random) {
    // Takes the raw mt19937 output modulo n, so n must be nonzero. The members list always holds
    // the group and innerSink, and outputs + 1 is at least 1.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    Gizmol* producer = members[pick(members.size())];
    Gizmol* listener = members[pick(members.size())];
    // Seen from inside, the group's own producing side is its input connector. A missing connector
    // counts as zero outputs.
    const Gizmol* producerSide = producer == &group ? group.getInputConnector() : producer;
    const std::size_t outputs = producerSide ? producerSide->getOutputChannels().size() : 0;
    // The range is 0..outputs inclusive, so output can be one past the last channel, a link the
    // group should refuse.
    const std::uint16_t output = static_cast<std::uint16_t>(pick(outputs + 1));
    // A random input from 0 to 5 stands unless a matching channel replaces it below.
    std::uint16_t input = static_cast<std::uint16_t>(pick(6));
    // When output is in range, three picks in four swap the input for the listener's first input
    // channel of the same type. For the group as listener, that is its output connector's channel.
    if (outputs > output && pick(4) != 0) {
        const Gizmol* listenerSide = listener == &group ? group.getOutputConnector() : listener;
        if (listenerSide) {
            // A negative result means no channel of that type exists, so the random input is kept.
            int matching = listenerSide->findChannel(producerSide->getOutputChannels()[output].type, 0, true, 0);
            if (matching >= 0) input = static_cast<std::uint16_t>(matching);
        }
    }
    return describe(*producer, output, *listener, input);
}

TEST(GizmolGroupThreadTest, ChildrenLinksAndChannelCountsChangeWhileBlocksRun) {
    TestGraph graph(64);
    GizmolGroup& root = graph.add<GizmolGroup>();
    GizmolGroup& group = placeGroup(root);
    // One channel of each kind on the group, so the outside links carry both sample and MIDI.
    ASSERT_TRUE(group.setChannelCounts(oneOfEach()));
    ProbeGizmol& source = place<ProbeGizmol>(root, oneOfEach(), 0.5f);
    ProbeGizmol& consumer = place<ProbeGizmol>(root, oneOfEach());
    // A sample sink with one input and no outputs, fed from the group's input 0 inside the group.
    ProbeGizmol& innerSink = place<ProbeGizmol>(group, sampleCounts(1, 0));
    // The outside links, taken down and made again around every channel-count change.
    auto outsideLinks = [&] {
        // The MIDI indices are looked up on every call, because case 6 changes the sample and MIDI
        // counts and moves them.
        const auto midiIn = static_cast<std::uint16_t>(group.findChannel(ChannelType::Midi, 0, true, 0));
        const auto midiOut = static_cast<std::uint16_t>(group.findChannel(ChannelType::Midi, 0, false, 0));
        return std::vector<LinkDescription>{describe(source, 0, group, 0), describe(source, 1, group, midiIn),
                                            describe(group, 0, consumer, 0), describe(group, midiOut, consumer, 1)};
    };
    for (const LinkDescription& link : outsideLinks()) ASSERT_TRUE(root.addLink(link));
    ASSERT_TRUE(group.addLink(describe(group, 0, innerSink, 0)));

    // From here on, every step below runs while the block thread is processing.
    GroupBlocks blocks(consumer, innerSink, graph.blockSize());
    // A fixed seed, so every run goes through the same sequence of steps.
    std::mt19937 random(20240611);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<Gizmol*> removable;
    LinkCommandHistory history;
    int linksMade = 0;

    // pick(11) weights the cases: a new child, a link, a removal and a child destroyed each have 2
    // in 11; the other cases have 1 in 11.
    for (int step = 0; step < 1200; ++step) {
        // Rebuilt each step from the children still present. The group and innerSink are never
        // removed inside the loop, so the list is never empty.
        std::vector<Gizmol*> members = removable;
        members.push_back(&group);
        members.push_back(&innerSink);
        switch (pick(11)) {
            case 0:
            case 1:  // a new child, sometimes one that follows tempo
                // One new child in three is a Follower. All of them go into removable so they can
                // be destroyed later.
                removable.push_back(pick(3) == 0 ? static_cast<Gizmol*>(&place<Follower>(group, oneOfEach()))
                                                 : static_cast<Gizmol*>(&place<ProbeGizmol>(group, oneOfEach(), 0.25f)));
                break;
            case 2:
            case 3:
                // Counts only links the group accepted. The check at the end needs at least one.
                if (group.addLink(randomLink(group, members, random))) ++linksMade;
                break;
            case 4:
                if (!group.getLinks().empty()) group.removeLink(group.getLinks()[pick(group.getLinks().size())]);
                break;
            case 5:
            case 10: {  // a child removed and destroyed
                if (removable.empty()) break;
                const std::size_t which = pick(removable.size());
                // reset destroys the returned child at once, while blocks may still be running.
                group.removeChild(removable[which]->getId()).reset();
                removable.erase(removable.begin() + static_cast<std::ptrdiff_t>(which));
                break;
            }
            case 6: {  // new channel counts, the outside links taken down and made again
                ChannelCounts counts = oneOfEach();
                // sampleIn becomes 1 or 2 and midiOut becomes 1 or 2, which moves the MIDI channel
                // indices.
                counts.sampleIn = 1 + static_cast<std::uint32_t>(pick(2));
                counts.midiOut = 1 + static_cast<std::uint32_t>(pick(2));
                // One guard covers the removal, the count change and the re-adding, and the Locked
                // calls below run under it. Blocks see either the old links or the new ones, never
                // the gap between them.
                EngineLockGuard guard;
                // Removal uses indices computed before the count change. The re-adding line
                // computes them again afterwards.
                for (const LinkDescription& link : outsideLinks()) ASSERT_TRUE(root.removeLinkLocked(link));
                ASSERT_TRUE(group.setChannelCountsLocked(counts));
                for (const LinkDescription& link : outsideLinks()) ASSERT_TRUE(root.addLinkLocked(link));
                break;
            }
            case 7:  // link and unlink requests through the server
                // Half the time a random link is posted; otherwise an existing link is unlinked,
                // if there is one. Both operations record into history.
                if (pick(2) == 0)
                    MessageServer::instance().post(std::make_unique<OperationGizmolsLink>(
                        group, randomLink(group, members, random), history));
                else if (!group.getLinks().empty())
                    MessageServer::instance().post(std::make_unique<OperationGizmolsUnlink>(
                        group, group.getLinks()[pick(group.getLinks().size())], history));
                break;
            case 8:
                // Undo and redo are each chosen half the time, against whatever history the posts
                // in case 7 have built up.
                if (pick(2) == 0)
                    history.undo();
                else
                    history.redo();
                break;
            case 9:
                // Mute is chosen one time in four and Process otherwise.
                group.setProcessingMode(pick(4) == 0 ? ProcessingMode::Mute : ProcessingMode::Process);
                break;
        }
    }
    // At least two blocks run after the last step before the thread stops.
    blocks.waitForBlocks(2);
    blocks.stop();
    EXPECT_GT(blocks.blocks(), 0);
    EXPECT_GT(linksMade, 0);

    // Every child gone: nothing may still count a link.
    history.clear();
    for (Gizmol* child : removable) group.removeChild(child->getId()).reset();
    group.removeChild(innerSink.getId()).reset();
    while (!group.getLinks().empty()) ASSERT_TRUE(group.removeLink(group.getLinks().back()));
    // After all children and links are gone, both connectors must count no links at all.
    for (Gizmol* connector : std::vector<Gizmol*>{group.getInputConnector(), group.getOutputConnector()}) {
        ASSERT_NE(connector, nullptr);
        EXPECT_TRUE(connector->getInputLinks().empty());
        // Channels 0 to 7 are checked, past any channel count used in this test.
        for (std::uint16_t c = 0; c < 8; ++c) {
            EXPECT_EQ(connector->getInputLinkCount(c), 0);
            EXPECT_EQ(connector->getOutputLinkCount(c), 0);
        }
    }
    // The group must count no tempo followers once every Follower is destroyed.
    EXPECT_EQ(group.getTempoFollowerCount(), 0);
}

TEST(GizmolGroupThreadTest, PostedLinkTakesEffectAtOnceWhileBlocksRun) {
    TestGraph graph(64);
    GizmolGroup& root = graph.add<GizmolGroup>();
    GizmolGroup& group = placeGroup(root);
    // One sample in and one out, with nothing linking them inside at first, so the consumer hears
    // silence.
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    ProbeGizmol& source = place<ProbeGizmol>(root, sampleCounts(0, 1), 0.75f);
    ProbeGizmol& consumer = place<ProbeGizmol>(root, sampleCounts(1, 1));
    ASSERT_TRUE(root.addLink(describe(source, 0, group, 0)));
    ASSERT_TRUE(root.addLink(describe(group, 0, consumer, 0)));
    ProbeGizmol& innerSink = place<ProbeGizmol>(group, sampleCounts(1, 0));
    LinkCommandHistory history;

    GroupBlocks blocks(consumer, innerSink, graph.blockSize());
    blocks.waitForBlocks(2);
    EXPECT_EQ(blocks.lastSample(), 0.0f);

    // Joins the group's input connector to its output connector, so the source's 0.75 passes
    // straight through.
    const LinkDescription straight = describe(group, 0, group, 0);
    ASSERT_TRUE(MessageServer::instance().post(std::make_unique<OperationGizmolsLink>(group, straight, history)));
    EXPECT_TRUE(group.hasLink(straight));  // made when post returns, with blocks running
    // Waiting for two blocks makes sure lastSample comes from a block run after the link was made.
    blocks.waitForBlocks(2);
    EXPECT_EQ(blocks.lastSample(), 0.75f);

    // Undo removes the posted link, and the next blocks are silent again.
    ASSERT_TRUE(history.undo());
    EXPECT_FALSE(group.hasLink(straight));
    blocks.waitForBlocks(2);
    EXPECT_EQ(blocks.lastSample(), 0.0f);
    blocks.stop();
}

}  // namespace
}  // namespace sarnox
