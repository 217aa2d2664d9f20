// Tests of groups: connectors, links and their refusals, audio and MIDI through groups, pulls from inside,
// tempo followers, exported parameters, children coming and going, layouts.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BoardLayout.h"
#include "engine/EngineLock.h"
#include "engine/GizmolEditorFactory.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "engine/ParameterPool.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "engine/VirtualParameter.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/TestGraph.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::describe;
using test::Follower;
using test::Knob;
using test::midiCounts;
using test::noteOn;
using test::offsetsOf;
using test::oneOfEach;
using test::place;
using test::placeGroup;
using test::ProbeGizmol;
using test::RealtimeWatch;
using test::sampleCounts;
using test::TestGraph;

// Collects the type of each channel in channel order, so a group's layout and a connector's layout
// can be compared as plain vectors of kinds.
std::vector<ChannelType> kindsOf(const std::vector<ChannelInfo>& channels) {
    std::vector<ChannelType> kinds;
    for (const ChannelInfo& channel : channels) kinds.push_back(channel.type);
    return kinds;
}

// Reads the manager's list of ticked sources under the engine lock and reports whether the source
// is in it, so tests can check registration without holding the lock themselves.
bool isTicked(SyncSource* source) {
    EngineLockGuard guard;
    const std::vector<SyncSource*>& ticked = SyncSourceManager::instance().getTickedSources();
    return std::find(ticked.begin(), ticked.end(), source) != ticked.end();
}

// ---------------------------------------------------------------------------
// Shape

TEST(GizmolGroupTest, NewGroupHasNoChannelsNoConnectorsAndItsDefaults) {
    TestGraph graph;
    GizmolGroup root;
    EXPECT_EQ(root.getInputConnector(), nullptr);
    EXPECT_EQ(root.getOutputConnector(), nullptr);
    EXPECT_TRUE(root.getInputChannels().empty());
    EXPECT_TRUE(root.getOutputChannels().empty());
    EXPECT_EQ(root.getZoom(), 1.0f);
    // Both outputs start at values other than the expected ones, so the checks below prove that
    // getVersion wrote each of them.
    std::uint16_t major = 0, minor = 9;
    root.getVersion(major, minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(root.getAuthor(), "");
    // With no view set, the rectangle is the stored geometry, and a new group stores (-1, -1, 0,
    // 0).
    EXPECT_EQ(root.getViewRect(), Geometry(-1.0f, -1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(root.hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_EQ(root.getName(), "");
    EXPECT_TRUE(root.allChildrenActive());

    // A nested group is named and knows its parent, but the parent adds it itself.
    GizmolGroup nested(&root);
    // A group made with a parent gets the default name and records that parent, but the child
    // count stays 0 until the parent adds it with addChild.
    EXPECT_EQ(nested.getName(), "Group");
    EXPECT_EQ(nested.getParentGroup(), &root);
    EXPECT_EQ(root.getChildCount(), 0u);

    root.setViewGeometry(Geometry(10.0f, 20.0f, 300.0f, 200.0f));
    EXPECT_EQ(root.getViewRect(), Geometry(10.0f, 20.0f, 300.0f, 200.0f));
    // A view, when set, gives the rectangle its window's position and size.
    struct View : GizmolGUI {
        int getWidth() override { return 640; }
        int getHeight() override { return 480; }
        int getX() override { return 12; }
        int getY() override { return 34; }
    } view;
    // The view's window position and size take precedence over the geometry set just before.
    root.setView(&view);
    EXPECT_EQ(root.getViewRect(), Geometry(12.0f, 34.0f, 640.0f, 480.0f));
    // The view is declared after root and is destroyed first, so it is detached here to keep root
    // from pointing at a destroyed view.
    root.setView(nullptr);
}

TEST(GizmolGroupTest, ConnectorsTakeTheShapeOfTheGroupsChannels) {
    TestGraph graph;
    GizmolGroup group;
    // Two sample inputs and one sample output: the input connector hands the group's two inputs to
    // the inside as its outputs, and the output connector takes the group's single output as its
    // input.
    ASSERT_TRUE(group.setChannelCounts(2, 1, 0, 0, 0, 0, 0, 0));
    GroupConnector* in = group.getInputConnector();
    GroupConnector* out = group.getOutputConnector();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->getKind(), GroupConnector::Kind::Input);
    EXPECT_EQ(out->getKind(), GroupConnector::Kind::Output);
    EXPECT_EQ(in->getType(), "com.sarnox.GroupConnector");
    EXPECT_EQ(in->getGuiKind(), GuiKind::None);
    EXPECT_TRUE(in->getInputChannels().empty());
    EXPECT_EQ(kindsOf(in->getOutputChannels()), (std::vector<ChannelType>{ChannelType::Samples, ChannelType::Samples}));
    EXPECT_EQ(kindsOf(out->getInputChannels()), std::vector<ChannelType>{ChannelType::Samples});
    EXPECT_TRUE(out->getOutputChannels().empty());
    EXPECT_EQ(group.getChildCount(), 0u);  // connectors are not children

    // Every kind: the connector's channel c is the group's channel c.
    ChannelCounts counts;
    counts.sampleIn = 1;
    counts.midiIn = 2;
    counts.frequencyIn = 1;
    counts.magnitudeIn = 1;
    counts.midiOut = 1;
    counts.magnitudeOut = 2;
    ASSERT_TRUE(group.setChannelCounts(counts));
    EXPECT_EQ(kindsOf(group.getInputConnector()->getOutputChannels()), kindsOf(group.getInputChannels()));
    EXPECT_EQ(kindsOf(group.getOutputConnector()->getInputChannels()), kindsOf(group.getOutputChannels()));
    EXPECT_EQ(group.getInputChannels().size(), 5u);
    EXPECT_EQ(group.getOutputChannels().size(), 3u);

    // Inputs only: no output connector; none at all: no connectors.
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 0)));
    EXPECT_NE(group.getInputConnector(), nullptr);
    EXPECT_EQ(group.getOutputConnector(), nullptr);
    ASSERT_TRUE(group.setChannelCounts(ChannelCounts()));
    EXPECT_EQ(group.getInputConnector(), nullptr);
    EXPECT_EQ(group.getOutputConnector(), nullptr);
}

TEST(GizmolGroupTest, ChannelCountsAboveTheBoundAreRefusedBeforeAnythingChanges) {
    TestGraph graph;
    GizmolGroup group;
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    GroupConnector* before = group.getInputConnector();
    ChannelCounts tooMany = sampleCounts(1, 1);
    // Going over the bound in one kind is enough for a refusal.
    tooMany.midiOut = GizmolGroup::kMaxChannelsPerKind + 1;
    EXPECT_FALSE(group.setChannelCounts(tooMany));
    EXPECT_FALSE(group.setChannelCounts(70000, 0, 0, 0, 0, 0, 0, 0));
    // Neither refused call replaced the input connector or changed the outputs, so the counts are
    // checked before anything is rebuilt.
    EXPECT_EQ(group.getInputConnector(), before);
    EXPECT_EQ(group.getOutputChannels().size(), 1u);
    // Exactly kMaxChannelsPerKind in one kind is accepted.
    ChannelCounts most;
    most.magnitudeIn = GizmolGroup::kMaxChannelsPerKind;
    EXPECT_TRUE(group.setChannelCounts(most));
}

// ---------------------------------------------------------------------------
// Links

TEST(GizmolGroupTest, StraightLinkFromGroupInputToOutputPassesTheBlockUnchanged) {
    TestGraph graph;
    // Each block the source's samples are expected to be 0.25 plus the block index, so block 2
    // reads 2.25 all through.
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
    source.setRamp(1.0f);
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    graph.link(source, 0, group, 0);
    // A link from the group's input 0 to its own output 0, with no child between; it is recorded
    // under the group's id at both ends and counted on the input connector's output and the output
    // connector's input.
    const LinkDescription straight = describe(group, 0, group, 0);
    ASSERT_TRUE(group.addLink(straight));
    EXPECT_EQ(group.getLinks(), std::vector<LinkDescription>{straight});
    EXPECT_EQ(group.getOutputConnector()->getInputLinkCount(0), 1);
    EXPECT_EQ(group.getInputConnector()->getOutputLinkCount(0), 1);

    RealtimeWatch watch;
    for (int block = 0; block < 3; ++block) {
        float* out = graph.runBlock(group);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < graph.blockSize(); ++i) ASSERT_EQ(out[i], 0.25f + static_cast<float>(block)) << i;
        // The output connector reads in place what the input connector hands out: the source's row itself.
        EXPECT_EQ(group.getOutputConnector()->getSampleInputs()[0], source.getSampleOutputs()[0]);
    }
    // The source ran once per block, three in all.
    EXPECT_EQ(source.processCount(), 3);
}

TEST(GizmolGroupTest, GroupRefusesLinksThatDoNotFitAndChangesNothing) {
    TestGraph graph;
    ProbeGizmol& outside = graph.add<ProbeGizmol>(oneOfEach());
    GizmolGroup& group = graph.add<GizmolGroup>();
    ChannelCounts counts;
    counts.sampleIn = counts.sampleOut = counts.midiIn = counts.midiOut = 1;  // ids: 0 samples, 1 MIDI
    ASSERT_TRUE(group.setChannelCounts(counts));
    ProbeGizmol& a = place<ProbeGizmol>(group, counts);
    ProbeGizmol& b = place<ProbeGizmol>(group, counts);
    GizmolGroup& empty = graph.add<GizmolGroup>();
    ProbeGizmol& lonely = place<ProbeGizmol>(empty, counts);

    struct Case {
        const char* what;
        GizmolGroup* in;
        LinkDescription link;
    };
    // Every case breaks one rule: kinds differ, a channel is out of range, an end lies outside the
    // group, the producer id is unknown, or the group has no channels at all.
    const Case cases[] = {
        {"group input straight to output of another kind", &group, describe(group, 0, group, 1)},
        {"child to child of another kind", &group, describe(a, 0, b, 1)},
        {"child to group output of another kind", &group, describe(a, 1, group, 0)},
        {"group input to child of another kind", &group, describe(group, 1, a, 0)},
        {"producer channel that does not exist", &group, describe(a, 7, b, 0)},
        {"listener channel that does not exist", &group, describe(a, 0, b, 9)},
        {"group input that does not exist", &group, describe(group, 5, a, 0)},
        {"group output that does not exist", &group, describe(a, 0, group, 5)},
        {"producer outside the group", &group, describe(outside, 0, a, 0)},
        {"listener outside the group", &group, describe(a, 0, outside, 0)},
        {"producer outside the group into a group output", &group, describe(outside, 0, group, 0)},
        {"unknown producer id", &group, LinkDescription("UID_nowhere", 0, a.getId(), 0)},
        {"group output of a group without channels", &empty, describe(lonely, 0, empty, 0)},
        {"group input of a group without channels", &empty, describe(empty, 0, lonely, 0)},
    };
    // Each refusal must leave the group's records empty as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.in->addLink(c.link));
        EXPECT_TRUE(c.in->getLinks().empty());
    }
    // No refusal may leave a half-made link behind: counts on channels 0 to 7 of every module and
    // both connectors stay 0.
    for (Gizmol* module : std::vector<Gizmol*>{&a, &b, &outside, &lonely, group.getInputConnector(),
                                               group.getOutputConnector()}) {
        EXPECT_TRUE(module->getInputLinks().empty());
        for (std::uint16_t c = 0; c < 8; ++c) {
            EXPECT_EQ(module->getInputLinkCount(c), 0);
            EXPECT_EQ(module->getOutputLinkCount(c), 0);
        }
    }

    // The same link twice is recorded once.
    const LinkDescription link = describe(a, 1, b, 1);
    ASSERT_TRUE(group.addLink(link));
    EXPECT_TRUE(group.hasLink(link));
    // A second add of the same link is refused, and the link counts below stay at 1, not 2.
    EXPECT_FALSE(group.addLink(link));
    EXPECT_EQ(group.getLinks().size(), 1u);
    EXPECT_EQ(b.getInputLinks().size(), 1u);
    EXPECT_EQ(b.getInputLinkCount(1), 1);
    EXPECT_EQ(a.getOutputLinkCount(1), 1);
}

TEST(GizmolGroupTest, RemoveLinkUndoesExactlyWhatAddLinkDid) {
    TestGraph graph;
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(2, 2)));
    ProbeGizmol& a = place<ProbeGizmol>(group, sampleCounts(1, 1));
    ProbeGizmol& b = place<ProbeGizmol>(group, sampleCounts(2, 1));
    GroupConnector& in = *group.getInputConnector();
    GroupConnector& out = *group.getOutputConnector();

    // Two of these links leave group input 0, so the input connector's output 0 counts 2.
    const LinkDescription links[] = {
        describe(a, 0, b, 0),          // child to child
        describe(group, 0, a, 0),      // group input to child
        describe(b, 0, group, 0),      // child to group output
        describe(group, 1, group, 1),  // straight through
        describe(group, 0, b, 1),      // a second link out of group input 0
    };
    for (const LinkDescription& link : links) ASSERT_TRUE(group.addLink(link));
    EXPECT_EQ(in.getOutputLinkCount(0), 2);
    EXPECT_EQ(b.getInputLinkCount(1), 1);
    EXPECT_EQ(out.getInputLinkCount(1), 1);
    // Records keep the group's id; the input links name the connectors.
    EXPECT_EQ(group.getLinksOf(group.getId()).size(), 4u);
    ASSERT_EQ(a.getInputLinks().size(), 1u);
    EXPECT_EQ(a.getInputLinks()[0].producer, &in);
    EXPECT_EQ(a.getInputLinks()[0].description.producerId, in.getId());

    // A link the group does not hold changes nothing, even when it resembles one it holds.
    EXPECT_FALSE(group.removeLink(describe(a, 0, b, 1)));
    // The link a actually has names the input connector's id, but the group's records use its own
    // id, so this description matches no record and is refused.
    EXPECT_FALSE(group.removeLink(LinkDescription(in.getId(), 0, a.getId(), 0)));
    EXPECT_EQ(a.getInputLinkCount(0), 1);
    EXPECT_EQ(b.getInputLinkCount(1), 1);

    // Each link can be removed once; a second removal finds nothing and reports false.
    for (const LinkDescription& link : links) {
        EXPECT_TRUE(group.removeLink(link));
        EXPECT_FALSE(group.removeLink(link));
    }
    EXPECT_TRUE(group.getLinks().empty());
    for (Gizmol* module : std::vector<Gizmol*>{&a, &b, &in, &out}) {
        EXPECT_TRUE(module->getInputLinks().empty());
        for (std::uint16_t c = 0; c < 2; ++c) {
            EXPECT_EQ(module->getInputLinkCount(c), 0);
            EXPECT_EQ(module->getOutputLinkCount(c), 0);
        }
    }
}

TEST(GizmolGroupTest, ConnectorLinkIsUndoneExactlyAfterTheGroupGotANewId) {
    TestGraph graph;
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(1, 1));
    const LinkDescription in = describe(group, 0, inner, 0);
    const LinkDescription out = describe(inner, 0, group, 0);
    ASSERT_TRUE(group.addLink(in));
    ASSERT_TRUE(group.addLink(out));
    group.setId("UID_renewed");
    // The descriptions still carry the id the group had before setId, and removal still finds and
    // undoes both connector links.
    EXPECT_TRUE(group.removeLink(in));
    EXPECT_TRUE(group.removeLink(out));
    EXPECT_TRUE(inner.getInputLinks().empty());
    EXPECT_EQ(inner.getInputLinkCount(0), 0);
    EXPECT_EQ(group.getInputConnector()->getOutputLinkCount(0), 0);
    EXPECT_EQ(group.getOutputConnector()->getInputLinkCount(0), 0);
    EXPECT_TRUE(group.getOutputConnector()->getInputLinks().empty());
}

TEST(GizmolGroupTest, ChannelCountChangeMakesAgainTheConnectorLinksThatStillFit) {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(2, 2)));
    ProbeGizmol& a = place<ProbeGizmol>(group, sampleCounts(2, 2), 1.0f);
    const LinkDescription fits = describe(group, 0, a, 0);
    const LinkDescription fitsOut = describe(a, 0, group, 0);
    ASSERT_TRUE(group.addLink(fits));
    ASSERT_TRUE(group.addLink(fitsOut));
    ASSERT_TRUE(group.addLink(describe(group, 1, a, 1)));
    ASSERT_TRUE(group.addLink(describe(a, 1, group, 1)));

    // Going from two channels to one keeps only the links on channel 0; the channel 1 links on
    // both sides are dropped from the records and from the counts.
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    EXPECT_EQ(group.getLinks(), (std::vector<LinkDescription>{fits, fitsOut}));
    EXPECT_EQ(a.getInputLinkCount(0), 1);
    EXPECT_EQ(a.getInputLinkCount(1), 0);
    EXPECT_EQ(a.getOutputLinkCount(1), 0);
    ASSERT_EQ(a.getInputLinks().size(), 1u);
    // The kept link's producer is the input connector the group has after the change.
    EXPECT_EQ(a.getInputLinks()[0].producer, group.getInputConnector());
    EXPECT_EQ(group.getInputConnector()->getOutputLinkCount(0), 1);

    graph.link(source, 0, group, 0);
    float* out = graph.runBlock(group);
    ASSERT_NE(out, nullptr);
    // The expected 3.0 is the source's 2.0 plus a's 1.0, since a probe with an input adds its own
    // value to what it reads.
    EXPECT_EQ(out[0], 3.0f);
}

TEST(GizmolGroupTest, ALinkWhoseEndChangesKindComesDownAndItsListenerReadsSilence) {
    // A nested group's sample output turned into MIDI, its sample input turned
    // into MIDI, and a plain module's sample output turned into MIDI: the
    // outside link comes down with the change and the listener reads its own
    // zeroed row, never the producer's freed one.
    enum class Change { GroupOutput, GroupInput, ModuleOutput };
    for (Change change : {Change::GroupOutput, Change::GroupInput, Change::ModuleOutput}) {
        SCOPED_TRACE(static_cast<int>(change));
        TestGraph graph;
        GizmolGroup& outer = graph.add<GizmolGroup>();
        GizmolGroup& inner = placeGroup(outer);
        ProbeGizmol& source = place<ProbeGizmol>(outer, sampleCounts(0, 1), 0.5f);
        ProbeGizmol& listener = place<ProbeGizmol>(outer, sampleCounts(1, 1), 0.0f);
        LinkDescription link;
        Gizmol* producer = nullptr;
        // A group output producer uses an inner probe linked to the nested group's output; the
        // group input case routes the source through a straight link inside the nested group, so
        // the producer to check is the source.
        if (change == Change::GroupOutput) {
            ASSERT_TRUE(inner.setChannelCounts(sampleCounts(0, 1)));
            ProbeGizmol& a = place<ProbeGizmol>(inner, sampleCounts(0, 1), 0.25f);
            ASSERT_TRUE(inner.addLink(describe(a, 0, inner, 0)));
            link = describe(inner, 0, listener, 0);
            producer = &inner;
        } else if (change == Change::GroupInput) {
            ASSERT_TRUE(inner.setChannelCounts(sampleCounts(1, 1)));
            ASSERT_TRUE(inner.addLink(describe(inner, 0, inner, 0)));
            ASSERT_TRUE(outer.addLink(describe(source, 0, inner, 0)));
            link = describe(inner, 0, listener, 0);
            producer = &source;
        } else {
            link = describe(source, 0, listener, 0);
            producer = &source;
        }
        ASSERT_TRUE(outer.addLink(link));
        float* out = graph.runBlock(listener);
        ASSERT_NE(out, nullptr);
        EXPECT_GT(out[0], 0.0f);  // the listener read the producer's row in place

        switch (change) {
            case Change::GroupOutput:
                ASSERT_TRUE(inner.setChannelCounts(midiCounts(0, 1)));
                break;
            case Change::GroupInput:
                ASSERT_TRUE(inner.setChannelCounts(
                    ChannelCounts::inLayoutOrder(0, 1, 1, 0, 0, 0, 0, 0)));  // sample input 0 is MIDI now
                break;
            case Change::ModuleOutput:
                ASSERT_TRUE(source.rebuildChannels(midiCounts(0, 1)));
                break;
        }
        // After the change, no record in the outer group still links the producer's channel 0 to
        // the listener or to the nested group.
        for (const LinkDescription& left : outer.getLinks()) {
            EXPECT_FALSE(left.producerId == producer->getId() && left.producerChannel == 0 &&
                         (left.listenerId == listener.getId() || left.listenerId == inner.getId()))
                << left.producerId << " -> " << left.listenerId;
        }
        // When an output changed kind, the link into the listener came down and both counts are 0,
        // and the next block reads 0 in every sample.
        if (change != Change::GroupInput) {
            EXPECT_EQ(listener.getInputLinkCount(0), 0);
            EXPECT_EQ(producer->getOutputLinkCount(0), 0);
            out = graph.runBlock(listener);
            ASSERT_NE(out, nullptr);
            for (int i = 0; i < graph.blockSize(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
        } else {
            EXPECT_EQ(inner.getInputLinkCount(0), 0);
            EXPECT_EQ(source.getOutputLinkCount(0), 0);
            out = graph.runBlock(listener);
            ASSERT_NE(out, nullptr);
        }
    }
}

// ---------------------------------------------------------------------------
// Processing through groups

TEST(GizmolGroupTest, SumOfInnerProducersAtAGroupOutputDoesNotGrow) {
    TestGraph graph;
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(0, 1)));
    ProbeGizmol& one = place<ProbeGizmol>(group, sampleCounts(0, 1), 1.0f);
    ProbeGizmol& two = place<ProbeGizmol>(group, sampleCounts(0, 1), 2.0f);
    // Two inner producers feed the same group output, so the output is their sum, 1 + 2 = 3.
    ASSERT_TRUE(group.addLink(describe(one, 0, group, 0)));
    ASSERT_TRUE(group.addLink(describe(two, 0, group, 0)));
    ProbeGizmol& consumer = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    graph.link(group, 0, consumer, 0);

    RealtimeWatch watch;
    // The sum stays at 3.0 over four blocks, so it is not added to the previous block's value.
    for (int block = 0; block < 4; ++block) {
        float* out = graph.runBlock(consumer);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], 3.0f) << "block " << block;
        EXPECT_EQ(out[graph.blockSize() - 1], 3.0f);
    }
    // The inner producer ran once per block even though only the consumer outside was pulled.
    EXPECT_EQ(one.processCount(), 4);
}

TEST(GizmolGroupTest, SpectralFramesPassThroughAGroup) {
    TestGraph graph;
    ChannelCounts spectral;
    spectral.frequencyOut = spectral.magnitudeOut = 1;
    ProbeGizmol& source = graph.add<ProbeGizmol>(spectral, 4.0f);
    GizmolGroup& group = graph.add<GizmolGroup>();
    ChannelCounts through;
    through.frequencyIn = through.frequencyOut = through.magnitudeIn = through.magnitudeOut = 1;
    ASSERT_TRUE(group.setChannelCounts(through));
    ProbeGizmol& inner = place<ProbeGizmol>(group, through, 1.0f);
    // Channel 0 and channel 1 each pass in through the inner probe and back out to the
    // same-numbered group output.
    for (std::uint16_t c = 0; c < 2; ++c) {
        ASSERT_TRUE(group.addLink(describe(group, c, inner, c)));
        ASSERT_TRUE(group.addLink(describe(inner, c, group, c)));
    }
    graph.link(source, 0, group, 0);
    graph.link(source, 1, group, 1);

    // Each pull fills one pointer per frame of the block.
    std::vector<float*> frames(static_cast<std::size_t>(group.getFramesPerBlock()), nullptr);
    for (std::int64_t t = 0; t < 3 * 64; t += 64) {
        // Every frame of the block reads 5.0, the source's 4.0 plus the inner probe's 1.0, and the
        // pull returns the frame length.
        EXPECT_EQ(graph.pull(group, 0, t, nullptr, nullptr, nullptr, frames.data()), group.getFrameLength());
        for (float* frame : frames) {
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame[0], 5.0f);
            EXPECT_EQ(frame[group.getFrameLength() - 1], 5.0f);
        }
        EXPECT_EQ(graph.pull(group, 1, t, nullptr, nullptr, frames.data(), nullptr), group.getFrameLength());
        EXPECT_EQ(frames[0][0], 5.0f);
    }
}

TEST(GizmolGroupTest, MidiCrossesTheGroupInTheSameBlock) {
    TestGraph graph;
    ProbeGizmol& keyboard = graph.add<ProbeGizmol>(midiCounts(0, 1));
    // The keyboard's events are given out of order, at offsets 30 then 5, so sorting on entry can
    // be seen.
    keyboard.emit() = {noteOn(60, 100, 30), noteOn(62, 100, 5)};
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(midiCounts(1, 1)));
    ProbeGizmol& inner = place<ProbeGizmol>(group, midiCounts(1, 1));
    inner.emit() = {noteOn(64, 100, 10)};
    ASSERT_TRUE(group.addLink(describe(group, 0, inner, 0)));
    ASSERT_TRUE(group.addLink(describe(inner, 0, group, 0)));
    ProbeGizmol& synth = graph.add<ProbeGizmol>(midiCounts(1, 0));
    graph.link(keyboard, 0, group, 0);
    graph.link(group, 0, synth, 0);

    MidiEventList received;
    received.reserve(Gizmol::kMidiListCapacity);
    RealtimeWatch watch;
    for (std::int64_t t = 0; t < 2 * 64; t += 64) {
        received.clear();
        // A MIDI pull returns kMidiAnswer in place of a sample count.
        ASSERT_EQ(graph.pull(group, 0, t, nullptr, &received), Gizmol::kMidiAnswer);
        EXPECT_EQ(offsetsOf(inner.lastMidiIn()), (std::vector<std::uint32_t>{5, 30}));  // sorted on entry
        // This block's events, sorted again as the group's output collects them.
        EXPECT_EQ(offsetsOf(received), (std::vector<std::uint32_t>{5, 10, 30}));
    }
    // Both modules ran once per block, two in all.
    EXPECT_EQ(inner.processCount(), 2);
    EXPECT_EQ(keyboard.processCount(), 2);
}

TEST(GizmolGroupTest, SinkInsideTheGroupPullsTheGroupsInputsFromInside) {
    TestGraph graph;
    ProbeGizmol& first = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    ProbeGizmol& second = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    ProbeGizmol& sink = place<ProbeGizmol>(group, sampleCounts(1, 0));
    ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(1, 1), 1.0f);
    ASSERT_TRUE(group.addLink(describe(group, 0, sink, 0)));
    ASSERT_TRUE(group.addLink(describe(group, 0, inner, 0)));
    ASSERT_TRUE(group.addLink(describe(inner, 0, group, 0)));
    graph.link(first, 0, group, 0);
    // Both producers feed the group's input 0, so its input sums them: 0.5 + 0.25 = 0.75.
    graph.link(second, 0, group, 0);  // the group's input sums two producers

    std::vector<float> heard(static_cast<std::size_t>(graph.blockSize()));
    RealtimeWatch watch;
    for (int block = 0; block < 3; ++block) {
        const std::int64_t t = block * graph.blockSize();
        // Zeroing the buffer before each pull keeps a previous block's value from passing the
        // check.
        std::fill(heard.begin(), heard.end(), 0.0f);
        {
            // The pull runs under the block lock, as a clock tick would, and the test fails at
            // once if the lock was not taken.
            BlockLockGuard lock;
            ASSERT_TRUE(lock.ownsLock());
            // Only the sink pulls, as in its clock tick: nobody asked for the group's output.
            EXPECT_EQ(sink.pullInput(0, t, heard.data()), graph.blockSize());
        }
        EXPECT_EQ(heard[0], 0.75f) << "block " << block;
        EXPECT_EQ(heard[graph.blockSize() - 1], 0.75f);
        EXPECT_EQ(first.processCount(), block + 1);
        // The group ran as a whole for the block; a pull of its output now gives that block.
        EXPECT_EQ(inner.processCount(), block + 1);
        float* out = nullptr;
        EXPECT_EQ(graph.pull(group, 0, t, &out), graph.blockSize());
        ASSERT_NE(out, nullptr);
        // The inner probe adds its 1.0 to the 0.75 at the group's input, giving 1.75; its count
        // stays at block + 1, so this pull reused the block already run.
        EXPECT_EQ(out[0], 1.75f);
        EXPECT_EQ(inner.processCount(), block + 1);
    }
}

TEST(GizmolGroupTest, MutedGroupIsSilentAndDoesNotRunItsInside) {
    TestGraph graph;
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(0, 1)));
    ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(0, 1), 1.0f);
    ASSERT_TRUE(group.addLink(describe(inner, 0, group, 0)));
    EXPECT_EQ(graph.runBlock(group)[0], 1.0f);
    // Muted, the group puts out zeros, and the inner producer is not run again, so its count stays
    // at 1.
    group.setProcessingMode(ProcessingMode::Mute);
    EXPECT_EQ(graph.runBlock(group)[0], 0.0f);
    EXPECT_EQ(inner.processCount(), 1);

    // An inactive group hands nothing out and leaves its inside alone too.
    group.setProcessingMode(ProcessingMode::Process);
    // Deactivating the group also deactivates its children and its output connector, and a block
    // then hands out no row at all.
    group.setActive(false);
    EXPECT_FALSE(inner.isActive());
    EXPECT_FALSE(group.getOutputConnector()->isActive());
    EXPECT_EQ(graph.runBlock(group), nullptr);
    EXPECT_EQ(inner.processCount(), 1);
}

// ---------------------------------------------------------------------------
// Children

TEST(GizmolGroupTest, RemovingAChildTakesDownEveryLinkAndLeavesNoLinkCount) {
    TestGraph graph;
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    ProbeGizmol& gone = place<ProbeGizmol>(group, sampleCounts(1, 1));
    ProbeGizmol& stays = place<ProbeGizmol>(group, sampleCounts(1, 1));
    ASSERT_TRUE(group.addLink(describe(group, 0, gone, 0)));
    ASSERT_TRUE(group.addLink(describe(gone, 0, group, 0)));
    // The removed child takes part in four links: from the group input, to the group output, to
    // stays and from stays; only kept does not involve it.
    ASSERT_TRUE(group.addLink(describe(gone, 0, stays, 0)));
    ASSERT_TRUE(group.addLink(describe(stays, 0, gone, 0)));
    const LinkDescription kept = describe(group, 0, stays, 0);
    ASSERT_TRUE(group.addLink(kept));

    // removeChild hands ownership back to the caller and clears the child's parent.
    std::unique_ptr<Gizmol> taken = group.removeChild(gone.getId());
    ASSERT_EQ(taken.get(), &gone);
    EXPECT_EQ(taken->getParentGroup(), nullptr);
    EXPECT_EQ(group.getChild(gone.getId()), nullptr);
    EXPECT_EQ(group.getLinks(), std::vector<LinkDescription>{kept});
    EXPECT_TRUE(taken->getInputLinks().empty());
    EXPECT_EQ(taken->getInputLinkCount(0), 0);
    EXPECT_EQ(taken->getOutputLinkCount(0), 0);
    // stays keeps only kept as its input, and its output count is 0 because its link into the
    // removed child came down.
    EXPECT_EQ(stays.getInputLinkCount(0), 1);
    EXPECT_EQ(stays.getOutputLinkCount(0), 0);
    EXPECT_EQ(group.getInputConnector()->getOutputLinkCount(0), 1);
    EXPECT_EQ(group.getOutputConnector()->getInputLinkCount(0), 0);
    EXPECT_TRUE(group.getOutputConnector()->getInputLinks().empty());

    // Blocks still run, and the module can go elsewhere.
    EXPECT_NE(graph.runBlock(group), nullptr);
    // A second removal of the same id finds no child and returns null.
    EXPECT_EQ(group.removeChild(gone.getId()), nullptr);
    GizmolGroup other;
    other.addChild(std::move(taken));
    EXPECT_EQ(other.getChildCount(), 1u);
}

TEST(GizmolGroupTest, ChildrenAreKeptInByteOrderOfTheirIdsAndFoundAtAnyDepth) {
    TestGraph graph;
    GizmolGroup root;
    auto make = [](const std::string& id) {
        auto module = std::make_unique<ProbeGizmol>(sampleCounts(0, 1));
        module->setId(id);
        return module;
    };
    root.addChild(make("UID_b"));
    // After the prefix this id's first byte is above every ASCII letter, so by bytes it sorts
    // after UID_c.
    root.addChild(make("UID_\xc3\xa9"));
    root.addChild(make("UID_a"));
    auto made = std::make_unique<GizmolGroup>(&root);
    made->setId("UID_c");
    // Made with root as its parent, the nested group still has to be added with addChild to become
    // a child.
    GizmolGroup& nested = static_cast<GizmolGroup&>(*root.addChild(std::move(made)));
    Gizmol& deep = place<ProbeGizmol>(nested, sampleCounts(0, 1));

    std::vector<std::string> ids = root.getChildIds();
    EXPECT_EQ(ids, (std::vector<std::string>{"UID_a", "UID_b", "UID_c", "UID_\xc3\xa9"}));
    EXPECT_TRUE(root.containsGizmol(&deep, GizmolGroup::Nesting::AnyDepth));
    EXPECT_FALSE(root.containsGizmol(&deep, GizmolGroup::Nesting::DirectOnly));
    // AnyDepth finds a module inside a nested group, DirectOnly looks only at direct children, and
    // a group does not count as containing itself.
    EXPECT_FALSE(root.containsGizmol(&root, GizmolGroup::Nesting::AnyDepth));
}

TEST(GizmolGroupTest, ListenersHooksModifiedAndActiveReachTheChildren) {
    struct Recorder : GroupListener {
        std::vector<std::string> heard;
        void childAdded(const GroupEvent& event) override { heard.push_back("+" + event.child->getId()); }
        void childRemoved(const GroupEvent& event) override { heard.push_back("-" + event.child->getId()); }
    };
    TestGraph graph;
    GizmolGroup group;
    Recorder recorder;
    group.addGroupListener(&recorder);
    // The listener is added twice, but each event is heard once.
    group.addGroupListener(&recorder);
    ProbeGizmol& a = place<ProbeGizmol>(group, sampleCounts(0, 1));
    ProbeGizmol& b = place<ProbeGizmol>(group, sampleCounts(0, 1));
    // The id is copied first, because reset destroys b.
    const std::string bId = b.getId();
    group.removeChild(bId).reset();
    group.removeGroupListener(&recorder);
    // Added after the listener was removed, so the list does not hear it.
    place<ProbeGizmol>(group, sampleCounts(0, 1));
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"+" + a.getId(), "+" + bId, "-" + bId}));

    EXPECT_TRUE(group.isModified());
    group.setModified(false);
    EXPECT_FALSE(group.isModified());
    EXPECT_FALSE(a.isModified());
    // The group's flag was cleared, yet a child's change makes the group report modified again;
    // prepareToSave clears both.
    a.setName("Changed");
    EXPECT_TRUE(group.isModified());
    group.prepareToSave();
    EXPECT_FALSE(group.isModified());

    group.setActive(false);
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(group.allChildrenActive());
    // Reactivating one child while the group is inactive does not make all children active;
    // reactivating the group does.
    a.setActive(true);
    EXPECT_FALSE(group.allChildrenActive());
    group.setActive(true);
    EXPECT_TRUE(group.allChildrenActive());
}

TEST(GizmolGroupTest, RenamingTheGroupRenamesItsTempoSource) {
    TestGraph graph;
    GizmolGroup group;
    group.setName("Drums");
    EXPECT_EQ(static_cast<Gizmol&>(group).getName(), "Drums");
    // The group is a module and a tempo source at once, and one setName shows through both, while
    // its owner id is its module id.
    EXPECT_EQ(static_cast<SyncSource&>(group).getName(), "Drums");
    EXPECT_EQ(group.getOwnerId(), group.getId());
}

// ---------------------------------------------------------------------------
// Tempo followers

TEST(GizmolGroupTest, TempoFollowersRegisterTheNestedGroupsSourceAndUnregisterIt) {
    TestGraph graph;
    GizmolGroup root;
    GizmolGroup& group = placeGroup(root);
    place<ProbeGizmol>(group, sampleCounts(0, 1));
    EXPECT_EQ(group.getTempoFollowerCount(), 0);
    EXPECT_FALSE(isTicked(&group));

    // The first tempo follower gives the nested group the FollowsTempo capability and registers
    // its source as ticked.
    Follower& first = place<Follower>(group);
    EXPECT_TRUE(group.hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_TRUE(isTicked(&group));
    // The root counts the nested group, but a root group's source is never registered.
    EXPECT_EQ(root.getTempoFollowerCount(), 1);
    EXPECT_TRUE(root.hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_FALSE(isTicked(&root));
    Follower& second = place<Follower>(group);
    EXPECT_EQ(group.getTempoFollowerCount(), 2);

    // The group follows a source of its own; its followers follow the group.
    struct Tempo : SyncSource {
        std::string owner = "UID_tempo";
        const std::string& getOwnerId() const override { return owner; }
    } tempo;
    // The group follows tempo and relays to first, which follows the group; each side is wired
    // with both setSyncSource and addListener.
    group.setSyncSource(&tempo);
    tempo.addListener(&group);
    first.setSyncSource(&group);
    group.addListener(&first);
    tempo.getOwnSyncInfo().tempo = 133.0;
    {
        BlockLockGuard block;
        // Ticks run under the block lock, the source before the group, so the group can pass on
        // the 133.0 set on the source's own info in this same block.
        tempo.tick();
        group.tick();  // follows a source: relays only what arrives
    }
    ASSERT_NE(first.getSyncInfo(), nullptr);
    EXPECT_EQ(first.getSyncInfo()->tempo, 133.0);

    group.removeChild(second.getId()).reset();
    // One follower is left, so the group stays registered.
    EXPECT_TRUE(isTicked(&group));
    std::unique_ptr<Gizmol> last = group.removeChild(first.getId());
    // With the last follower gone, the group drops the capability, leaves the ticked sources,
    // drops its own source and stops listening to it.
    EXPECT_FALSE(group.hasCapability(GizmolCapability::FollowsTempo));
    EXPECT_FALSE(isTicked(&group));
    EXPECT_EQ(group.getSyncSource(), nullptr);
    {
        EngineLockGuard guard;
        EXPECT_TRUE(tempo.getListeners().empty());
    }
    EXPECT_EQ(root.getTempoFollowerCount(), 0);
    EXPECT_FALSE(root.hasCapability(GizmolCapability::FollowsTempo));
    last.reset();

    // A nested group taken out of its parent leaves the ticked sources, and comes back with it.
    place<Follower>(group);
    EXPECT_TRUE(isTicked(&group));
    std::unique_ptr<Gizmol> out = root.removeChild(group.getId());
    EXPECT_FALSE(isTicked(&group));
    EXPECT_EQ(root.getTempoFollowerCount(), 0);
    root.addChild(std::move(out));
    EXPECT_TRUE(isTicked(&group));
    EXPECT_EQ(root.getTempoFollowerCount(), 1);
}

TEST(GizmolGroupTest, GroupFollowingNothingTellsItsFollowersThereIsNoTempo) {
    TestGraph graph;
    GizmolGroup root;
    GizmolGroup& group = placeGroup(root);
    Follower& follower = place<Follower>(group);
    follower.setSyncSource(&group);
    group.addListener(&follower);
    // Setting the group's own tempo is not enough: a nested group with no source of its own hands
    // its followers no sync info.
    group.getOwnSyncInfo().tempo = 99.0;
    {
        BlockLockGuard block;
        SyncSourceManager::instance().tickSources();
    }
    EXPECT_EQ(follower.getSyncInfo(), nullptr);
}

// ---------------------------------------------------------------------------
// Exported parameters

class PlacedEditor : public GizmolGUI {
public:
    int getWidth() override { return 640; }
    int getHeight() override { return 480; }
    int getX() override { return 12; }
    int getY() override { return 34; }
    void show(bool show) override { shown_ = show; }
};

class PlacedEditorFactory : public GizmolEditorFactory {
public:
    // Each call builds a new editor and counts it, so tests can see when a group's editor is
    // rebuilt.
    std::unique_ptr<GizmolGUI> createEditor(Gizmol&) override {
        ++made;
        return std::make_unique<PlacedEditor>();
    }
    int made = 0;
};

TEST(GizmolGroupTest, RemovingAChildRemovesItsExportsAndTheParentsExportsOfThem) {
    TestGraph graph;
    ParameterPool& pool = ParameterPool::instance();
    // The pool is a shared singleton, so it is cleared before and after this test.
    pool.clear();
    PlacedEditorFactory editors;
    GizmolEditorFactory::install(&editors);
    {
        GizmolGroup root;
        GizmolGroup& group = placeGroup(root);
        Knob& knob = place<Knob>(group);
        Knob& other = place<Knob>(group);
        // The group exports knob as 10 and other as 11, and root exports the group's export 10
        // again as 20, making a chain through two levels.
        ASSERT_TRUE(group.addVirtualParameter(std::make_unique<VirtualParameter>(&group, 10, knob.knob())));
        ASSERT_TRUE(group.addVirtualParameter(std::make_unique<VirtualParameter>(&group, 11, other.knob())));
        VirtualParameter* exported = group.getVirtualParameters()[0];
        ASSERT_TRUE(root.addVirtualParameter(std::make_unique<VirtualParameter>(&root, 20, exported)));
        pool.addGroup(root);
        EXPECT_TRUE(pool.contains(exported));
        EXPECT_EQ(group.getValueText(*exported), "0.50 dB");

        // With an export present the group gets a generic editor, built by the installed factory.
        group.createGui();
        EXPECT_EQ(group.getGuiKind(), GuiKind::Generic);
        ASSERT_NE(group.getGuiWindow(), nullptr);
        EXPECT_EQ(editors.made, 1);

        // Taking out knob removes the group's export 10, root's export 20 built on it, knob's link
        // to the export and the pool's entries for 10 and 20.
        std::unique_ptr<Gizmol> taken = group.removeChild(knob.getId());
        EXPECT_FALSE(group.hasVirtualParameterFor(knob.knob()));
        EXPECT_TRUE(group.hasVirtualParameterFor(other.knob()));
        EXPECT_EQ(group.getParameter(10), nullptr);
        EXPECT_EQ(root.getParameter(20), nullptr);
        EXPECT_TRUE(root.getVirtualParameters().empty());
        std::vector<ParameterLink> links;
        knob.getLinks(links);
        EXPECT_TRUE(links.empty());  // the export's link from the target is gone
        std::vector<Parameter*> registered;
        pool.getParameters(registered);
        for (Parameter* parameter : registered) EXPECT_EQ(parameter->getId() == 10 || parameter->getId() == 20, false);
        // The shown editor was built again without the export.
        EXPECT_EQ(editors.made, 2);
        ASSERT_NE(group.getGuiWindow(), nullptr);
        EXPECT_TRUE(group.getGuiWindow()->isShown());

        // The last export gone, the group has no editor to show.
        group.removeVirtualParameter(11);
        EXPECT_EQ(group.getGuiKind(), GuiKind::None);
        EXPECT_EQ(group.getGuiWindow(), nullptr);
    }
    // The groups were destroyed at the end of the scope above, before the factory is uninstalled
    // and the pool cleared.
    GizmolEditorFactory::install(nullptr);
    pool.clear();
}

TEST(GizmolGroupTest, ExportsAreRefusedForNegativeIdsAndTargetsOutsideTheGroup) {
    TestGraph graph;
    GizmolGroup root;
    GizmolGroup& group = placeGroup(root);
    Knob& inside = place<Knob>(group);
    Knob& outside = place<Knob>(root);
    EXPECT_FALSE(group.addVirtualParameter(std::make_unique<VirtualParameter>(&group, -2, inside.knob())));
    // outside belongs to root, not to group, so it cannot be exported by group; the refusal leaves
    // it with no link.
    EXPECT_FALSE(group.addVirtualParameter(std::make_unique<VirtualParameter>(&group, 4, outside.knob())));
    EXPECT_TRUE(group.getVirtualParameters().empty());
    ASSERT_NE(group.getParameter(-2), nullptr);
    std::vector<ParameterLink> links;
    outside.getLinks(links);
    EXPECT_TRUE(links.empty());

    // Under an id already exported, the new export replaces the old one.
    ASSERT_TRUE(group.addVirtualParameter(std::make_unique<VirtualParameter>(&group, 4, inside.knob())));
    // The second export under id 4 replaces the first, so one export and one link on the knob
    // remain.
    ASSERT_TRUE(group.addVirtualParameter(std::make_unique<VirtualParameter>(&group, 4, inside.knob())));
    EXPECT_EQ(group.getVirtualParameters().size(), 1u);
    links.clear();
    inside.getLinks(links);
    EXPECT_EQ(links.size(), 1u);

    // Clearing the exports removes each export's link from its target, while the knob itself stays
    // in the pool.
    group.clearVirtualParameters();
    EXPECT_TRUE(group.getVirtualParameters().empty());
    links.clear();
    inside.getLinks(links);
    EXPECT_TRUE(links.empty());
    EXPECT_TRUE(ParameterPool::instance().contains(inside.knob()));
    ParameterPool::instance().clear();
}

// ---------------------------------------------------------------------------
// Layouts and destruction

TEST(GizmolGroupTest, DestroyingALinkedNestedLayoutLeavesNothingBehind) {
    TestGraph graph;
    auto layout = std::make_unique<BoardLayout>();
    GizmolGroup& root = *layout->getRootGroup();
    GizmolGroup& group = placeGroup(root);
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(1, 1));
    place<Follower>(group);
    ASSERT_TRUE(group.addLink(describe(group, 0, inner, 0)));
    ASSERT_TRUE(group.addLink(describe(inner, 0, group, 0)));
    // The nested group has links on both connectors, a straight link, a link from root into it, a
    // tempo follower and an annotation, so destruction has to undo each of them.
    ASSERT_TRUE(group.addLink(describe(group, 0, group, 0)));
    ProbeGizmol& source = place<ProbeGizmol>(root, sampleCounts(0, 1));
    ASSERT_TRUE(root.addLink(describe(source, 0, group, 0)));
    group.addAnnotation(std::make_unique<Annotation>("me", "today", "a note", "1.0"));
    EXPECT_EQ(group.getAnnotations().size(), 1u);
    EXPECT_TRUE(isTicked(&group));
    // Only the address is kept, to look for it in the ticked list once the group is destroyed; the
    // id is copied for the same reason.
    SyncSource* groupSource = &group;
    const std::string innerId = inner.getId();

    layout.reset();
    // Destroying the layout destroys the whole tree: the inner module can no longer be found by
    // id, and the group's source is no longer ticked.
    EXPECT_EQ(findGizmolById(innerId), nullptr);
    EXPECT_FALSE(isTicked(groupSource));
}

TEST(GizmolGroupTest, BoardLayoutHandsBackTheRootItReplaces) {
    TestGraph graph;
    BoardLayout layout;
    GizmolGroup* first = layout.getRootGroup();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParentGroup(), nullptr);
    // setRootGroup returns the root it replaces, and that root stays alive and usable for the
    // caller.
    std::unique_ptr<GizmolGroup> kept = layout.setRootGroup(std::make_unique<GizmolGroup>());
    EXPECT_EQ(kept.get(), first);
    EXPECT_NE(layout.getRootGroup(), first);
    place<ProbeGizmol>(*kept, sampleCounts(0, 1));  // still alive for the caller

    auto given = std::make_unique<GizmolGroup>();
    GizmolGroup* root = given.get();
    BoardLayout holding(std::move(given));
    EXPECT_EQ(holding.getRootGroup(), root);
    // takeRootGroup gives the root up and leaves the layout with none.
    std::unique_ptr<GizmolGroup> taken = holding.takeRootGroup();
    EXPECT_EQ(holding.getRootGroup(), nullptr);
}

}  // namespace
}  // namespace sarnox
