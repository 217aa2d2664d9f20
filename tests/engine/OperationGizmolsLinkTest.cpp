// Tests of the message server and the link and unlink operations through an undoable command history.
#include <memory>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "engine/LinkCommandHistory.h"
#include "engine/MessageServer.h"
#include "engine/OperationGizmolsLink.h"
#include "engine/OperationGizmolsUnlink.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::describe;
using test::midiCounts;
using test::place;
using test::ProbeGizmol;
using test::sampleCounts;
using test::TestGraph;

// Counts runs and destructions through counters the test owns. `execute` returns a fixed answer,
// so the test can check what `post` passes on.
class CountedOperation : public Operation {
public:
    CountedOperation(int& runs, int& deleted, bool answer) : runs_(runs), deleted_(deleted), answer_(answer) {}
    ~CountedOperation() override { ++deleted_; }
    bool execute() override {
        ++runs_;
        return answer_;
    }

private:
    int& runs_;
    int& deleted_;
    bool answer_;
};

TEST(OperationGizmolsLinkTest, ServerRunsEachPostedOperationAtOnceAndDeletesIt) {
    int runs = 0;
    int deleted = 0;
    MessageServer& server = MessageServer::instance();
    // Posting runs and destroys the operation before returning: both counters read 1.
    EXPECT_TRUE(server.post(std::make_unique<CountedOperation>(runs, deleted, true)));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deleted, 1);
    // A false from `execute` comes back from `post`, and the operation is still destroyed.
    EXPECT_FALSE(server.post(std::make_unique<CountedOperation>(runs, deleted, false)));
    EXPECT_EQ(deleted, 2);
    // A null post returns false and runs nothing.
    EXPECT_FALSE(server.post(nullptr));
    server.clearQueue();
    // Only the two real posts ran, and `clearQueue` found nothing more to run.
    EXPECT_EQ(runs, 2);
}

// Members are built in declaration order: `group` after `graph`, the probes after `group` (which
// `place` needs), and `link` after both probes.
class LinkOperations : public ::testing::Test {
protected:
    TestGraph graph;
    GizmolGroup& group = graph.add<GizmolGroup>();
    ProbeGizmol& source = place<ProbeGizmol>(group, sampleCounts(0, 1), 0.5f);
    ProbeGizmol& sink = place<ProbeGizmol>(group, sampleCounts(1, 1));
    LinkCommandHistory history;
    LinkDescription link = describe(source, 0, sink, 0);

    // Builds a link operation on `group` and `history`. Accepted commands are counted in `history`
    // by `undoCount`.
    bool postLink(const LinkDescription& what) {
        return MessageServer::instance().post(std::make_unique<OperationGizmolsLink>(group, what, history));
    }
    bool postUnlink(const LinkDescription& what) {
        return MessageServer::instance().post(std::make_unique<OperationGizmolsUnlink>(group, what, history));
    }
    // -1 marks a block that gave no buffer, apart from 0.0 silence and the source's 0.5.
    float sinkBlock() {
        float* out = graph.runBlock(sink);
        return out ? out[0] : -1.0f;
    }
};

TEST_F(LinkOperations, PostedLinkExistsWhenPostReturnsAndUndoRedoGoThroughTheGroup) {
    ASSERT_TRUE(postLink(link));
    EXPECT_TRUE(group.hasLink(link));
    EXPECT_EQ(sink.getInputLinkCount(0), 1);
    // The source's level reaches the sink.
    EXPECT_EQ(sinkBlock(), 0.5f);

    ASSERT_TRUE(history.undo());
    EXPECT_FALSE(group.hasLink(link));
    EXPECT_EQ(sink.getInputLinkCount(0), 0);
    EXPECT_EQ(source.getOutputLinkCount(0), 0);
    // Unlinked, the sink hears silence.
    EXPECT_EQ(sinkBlock(), 0.0f);
    // Only one command was recorded, so a second undo fails.
    EXPECT_FALSE(history.undo());

    ASSERT_TRUE(history.redo());
    EXPECT_TRUE(group.hasLink(link));
    EXPECT_EQ(sinkBlock(), 0.5f);
    // The one undone command has been redone, leaving nothing to redo.
    EXPECT_FALSE(history.canRedo());
}

TEST_F(LinkOperations, PostedUnlinkRemovesAtOnceAndUndoMakesTheLinkAgain) {
    ASSERT_TRUE(postLink(link));
    ASSERT_TRUE(postUnlink(link));
    EXPECT_FALSE(group.hasLink(link));
    EXPECT_EQ(sink.getInputLinkCount(0), 0);
    // Both the link and the unlink were recorded.
    EXPECT_EQ(history.undoCount(), 2u);

    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(group.hasLink(link));
    EXPECT_EQ(sink.getInputLinkCount(0), 1);
    EXPECT_EQ(sinkBlock(), 0.5f);
    ASSERT_TRUE(history.undo());
    // Undoing the first command removes the link it made, leaving the group with no links.
    EXPECT_TRUE(group.getLinks().empty());
}

TEST_F(LinkOperations, RefusedRequestsAreNotKeptForUndo) {
    ProbeGizmol& midi = place<ProbeGizmol>(group, midiCounts(1, 0));
    EXPECT_FALSE(postLink(describe(source, 0, midi, 0)));  // samples into a MIDI input
    EXPECT_FALSE(postUnlink(link));                        // not linked
    // Neither refusal was recorded.
    EXPECT_FALSE(history.canUndo());

    ASSERT_TRUE(postLink(link));
    EXPECT_FALSE(postLink(link));  // already linked
    // The refused duplicate did not add a command.
    EXPECT_EQ(history.undoCount(), 1u);
    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(history.canRedo());
    // A new command forgets what was undone.
    ASSERT_TRUE(postLink(link));
    EXPECT_FALSE(history.canRedo());
    // Clearing drops every recorded command.
    history.clear();
    EXPECT_FALSE(history.canUndo());
}

}  // namespace
}  // namespace sarnox
