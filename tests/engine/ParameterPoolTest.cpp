// The parameter pool: registration, links, refusals, removal and what the link window hears.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ParameterPool.h"
#include "engine/ParameterPoolObserver.h"
#include "engine/ParameterSourceGroup.h"
#include "engine/VirtualParameter.h"
#include "tests/engine/ParameterTestSources.h"
#include "tests/support/RecordingNotifier.h"

namespace sarnox {
namespace {

using test::TestSource;
using test::valueOf;

// Builds the key the recorded window calls are checked against: the owner's id, a colon and the
// parameter's id, so parameter 1 of a source with id UID_B reads "UID_B:1".
std::string label(const Parameter* parameter) {
    return parameter->getOwner()->getId() + ":" + std::to_string(parameter->getId());
}

// The parameter-link window as a list of the calls it received.
struct RecordingWindow : ParameterPoolObserver {
    // One entry per observer call, in arrival order, so a check can compare the whole sequence as
    // well as its contents.
    std::vector<std::string> calls;
    void addParameter(Parameter* p) override { calls.push_back("add " + label(p)); }
    void removeParameter(Parameter* p, KeepLinkRows) override { calls.push_back("remove " + label(p)); }
    void removeSource(ParameterSource& s, KeepLinkRows) override { calls.push_back("removeSource " + s.getId()); }
    void clearAll() override { calls.push_back("clearAll"); }
    void addLinkItem(Parameter* s, Parameter* t) override { calls.push_back("row " + label(s) + ">" + label(t)); }
    // Always reports success, so the pool's handling of a refused row removal is never exercised
    // through this window.
    bool removeLinkItem(Parameter* s, Parameter* t) override {
        calls.push_back("unrow " + label(s) + ">" + label(t));
        return true;
    }
};

// A group: a source with children, inside another group or not.
class TestGroup : public TestSource, public ParameterSourceGroup {
public:
    // The nested flag is what hasParentGroup reports, and addGroup uses it to decide whether the
    // group's own parameters are registered.
    TestGroup(std::string id, bool nested) : TestSource(std::move(id)), nested_(nested) {}
    ParameterSource& groupSource() override { return *this; }
    bool hasParentGroup() const override { return nested_; }
    // Appends rather than replacing, so a caller can gather the children of several groups into
    // one vector.
    void getChildSources(std::vector<ParameterSource*>& out) const override {
        out.insert(out.end(), children.begin(), children.end());
    }
    std::vector<ParameterSource*> children;

private:
    bool nested_;
};

class ParameterPoolTest : public ::testing::Test {
protected:
    // The pool is a process-wide singleton, so it is released before and after every case;
    // otherwise links and registrations would leak from one case into the next.
    void SetUp() override { ParameterPool::release(); }
    void TearDown() override { ParameterPool::release(); }

    ParameterPool& pool() { return ParameterPool::instance(); }
    // Reads the links a source itself stores, which lets a check confirm that the pool's
    // bookkeeping and the source's own table agree.
    static std::vector<ParameterLink> linksOf(const ParameterSource& source) {
        std::vector<ParameterLink> links;
        source.getLinks(links);
        return links;
    }

    test::RecordingNotifier notifier;
    RecordingWindow window;
};

// A target accepts at most one link from each module: b is refused because a, from the same
// module, already drives t, and repeating a then t is refused the same way. Each refusal raises
// one error message. A parameter from a different module may still drive t.
TEST_F(ParameterPoolTest, SecondLinkIntoATargetFromOneModuleIsRefused) {
    TestSource module("UID_1"), other("UID_2"), targets("UID_3");
    Parameter* a = module.addReal(0, "A", 0.2f);
    Parameter* b = module.addReal(1, "B", 0.4f);
    Parameter* c = other.addReal(0, "C", 0.9f);
    Parameter* t = targets.addReal(0, "T", 0.0f);

    ASSERT_TRUE(pool().link(a, t));
    EXPECT_FALSE(pool().link(b, t));
    EXPECT_FALSE(pool().link(a, t)) << "the same link twice";
    ASSERT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notifier.messages[0].title, "Error");
    EXPECT_EQ(notifier.messages[0].text, "Already linked");
    // Only the first link was stored on the module, so neither refusal left a partial entry
    // behind.
    EXPECT_EQ(linksOf(module).size(), 1u);

    ASSERT_TRUE(pool().link(c, t)) << "another module may drive the same target";
    module.notifyParameterChanged(0);
    EXPECT_FLOAT_EQ(valueOf(*t), 0.2f);
    other.notifyParameterChanged(0);
    EXPECT_FLOAT_EQ(valueOf(*t), 0.9f) << "the target follows whichever was notified last";
    // getLinks lists links in the order they were made, a then t before c then t.
    EXPECT_EQ(pool().getLinks(), (std::vector<ParameterLink>{{a, t}, {c, t}}));
}

// With a to b and b to c in place, c to a and c to b would each close a loop, and a to a reaches
// itself directly. All three are refused with the same circular-link message.
TEST_F(ParameterPoolTest, LinksThatCloseACycleAreRefused) {
    TestSource ma("UID_A"), mb("UID_B"), mc("UID_C");
    Parameter* a = ma.addReal(0, "A", 0.0f);
    Parameter* b = mb.addReal(0, "B", 0.0f);
    Parameter* c = mc.addReal(0, "C", 0.0f);
    ASSERT_TRUE(pool().link(a, b));
    ASSERT_TRUE(pool().link(b, c));
    EXPECT_FALSE(pool().link(c, a));
    EXPECT_FALSE(pool().link(c, b));
    EXPECT_FALSE(pool().link(a, a)) << "a parameter reaches itself";
    ASSERT_EQ(notifier.messages.size(), 3u);
    for (const auto& message : notifier.messages) {
        EXPECT_EQ(message.title, "Error");
        EXPECT_EQ(message.text, "Circular link detected.\nNot linking parameters");
    }
    // a to c only adds a second path from a; nothing leads back to a, so it is accepted.
    EXPECT_TRUE(pool().link(a, c));
    // Links are kept by the module of the driving parameter, so mc, which only holds targets,
    // keeps none.
    EXPECT_TRUE(linksOf(mc).empty());
}

// Creating the virtual parameter gives the wrapped parameter a link to it. Reachability therefore
// runs from inner to exported through that link and on to follower, which is why linking follower
// back into inner is refused as a cycle.
TEST_F(ParameterPoolTest, ReachabilityFollowsDirectLinksAndEndsOnLoopsItDidNotMake) {
    TestSource module("UID_M"), outside("UID_X"), loop("UID_L");
    TestGroup group("UID_G", true);
    Parameter* inner = module.addReal(0, "Inner", 0.0f);
    auto* exported = static_cast<VirtualParameter*>(group.add(std::make_unique<VirtualParameter>(&group, 0, inner)));
    Parameter* follower = outside.addReal(0, "Follower", 0.0f);
    ASSERT_TRUE(pool().link(exported, follower));
    EXPECT_TRUE(pool().isReachable(inner, follower)) << "through the exported parameter's own link";
    EXPECT_FALSE(pool().link(follower, inner));

    // Two parameters that drive each other through links made directly.
    Parameter* p = loop.addReal(0, "P", 0.0f);
    // p and q drive each other through addLink on the source, bypassing the pool's cycle check.
    // The walk must still stop: the search from p to follower ends with false instead of circling
    // between p and q.
    Parameter* q = loop.addReal(1, "Q", 0.0f);
    loop.addLink(0, q);
    loop.addLink(1, p);
    EXPECT_FALSE(pool().isReachable(p, follower));
    EXPECT_TRUE(pool().isReachable(p, q));
}

// A quiet link is stored without telling the window. A window installed later is sent every
// existing link as a row, quiet or not, in the order the links were made.
TEST_F(ParameterPoolTest, WindowHearsRowsUnlessQuietAndGetsThemReplayed) {
    TestSource ma("UID_A"), mb("UID_B");
    Parameter* a = ma.addReal(0, "A", 0.0f);
    Parameter* b = mb.addReal(0, "B", 0.0f);
    Parameter* c = mb.addReal(1, "C", 0.0f);
    pool().setGui(&window);
    ASSERT_TRUE(pool().link(a, b, ParameterPool::Quiet::Yes));
    ASSERT_TRUE(pool().link(a, c));
    EXPECT_EQ(window.calls, std::vector<std::string>{"row UID_A:0>UID_B:1"});

    RecordingWindow later;
    pool().setGui(&later);
    EXPECT_EQ(later.calls, (std::vector<std::string>{"row UID_A:0>UID_B:0", "row UID_A:0>UID_B:1"}));

    // A plain unlink removes the window's row; a quiet unlink removes the link but sends nothing.
    // That leaves two replayed rows plus one unrow.
    pool().unlink(a, b);
    pool().unlink(a, c, ParameterPool::Quiet::Yes);
    EXPECT_EQ(later.calls.back(), "unrow UID_A:0>UID_B:0");
    EXPECT_EQ(later.calls.size(), 3u);
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(linksOf(ma).empty());
}

// Parameters are announced in ascending id order, not in the order they were added. The text
// parameter is left out because it is not linkable. A second addSource for the same module adds
// nothing.
TEST_F(ParameterPoolTest, RegisteringAModuleTwiceRegistersItsParametersOnce) {
    TestSource module("UID_1");
    module.addReal(1, "B", 0.0f);
    module.addReal(0, "A", 0.0f);
    module.addText(2, "Name", "x");  // not linkable
    pool().setGui(&window);
    pool().addSource(module);
    pool().addSource(module);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"add UID_1:0", "add UID_1:1"}));
    std::vector<Parameter*> registered;
    pool().getParameters(registered);
    EXPECT_EQ(registered.size(), 2u);

    // Another parameter object under a registered (owner, id) is not registered.
    Parameter twin(&module, 0, "Twin", 0.0f, ParameterWidget::Slider, true, "", 0, 0, 1, 0, ParameterCurve::Linear);
    // Registration is keyed by owner and id, so a different object under an already registered key
    // is turned away; contains then checks the object itself.
    pool().addParameter(&twin);
    EXPECT_FALSE(pool().contains(&twin));
}

// The root group has no parent group, so its own parameter is skipped and only its children are
// walked. The nested group does have a parent, so its own parameter is registered before its
// child's. The result is first, then nested, then deep.
TEST_F(ParameterPoolTest, AddGroupSkipsTheRootsOwnParametersButNotNestedGroups) {
    TestGroup root("UID_0", false), nested("UID_5", true);
    TestSource first("UID_1"), deep("UID_6");
    root.addReal(0, "Root own", 0.0f);
    nested.addReal(0, "Nested own", 0.0f);
    first.addReal(0, "First", 0.0f);
    deep.addReal(0, "Deep", 0.0f);
    root.children = {&first, &nested};
    nested.children = {&deep};
    pool().setGui(&window);
    pool().addGroup(root);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"add UID_1:0", "add UID_5:0", "add UID_6:0"}));
}

// clear drops every registration and sends the window one clearAll, but the links survive. mc was
// never registered.
TEST_F(ParameterPoolTest, ClearKeepsLinksAndRemovingAModuleStillRemovesThem) {
    TestSource ma("UID_A"), mb("UID_B"), mc("UID_C");
    Parameter* a = ma.addReal(0, "A", 0.0f);
    Parameter* b = mb.addReal(0, "B", 0.0f);
    Parameter* c = mc.addReal(0, "C", 0.0f);
    pool().addSource(ma);
    pool().addSource(mb);
    ASSERT_TRUE(pool().link(a, b));
    ASSERT_TRUE(pool().link(b, c));
    pool().setGui(&window);
    window.calls.clear();

    pool().clear();
    EXPECT_EQ(window.calls, std::vector<std::string>{"clearAll"});
    EXPECT_FALSE(pool().contains(a));
    EXPECT_EQ(pool().getLinks().size(), 2u);

    // Removing a source removes links on both sides: a to b, where b is the target, and b to c,
    // where b is the driver. That includes the copy stored on ma.
    pool().removeSource(mb);  // B is the target of one link and the source of the other
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(linksOf(ma).empty());
    EXPECT_TRUE(linksOf(mb).empty());
    EXPECT_EQ(window.calls.back(), "removeSource UID_B");
}

// getLinksOf selects the links whose target belongs to the given source, here only a to c.
// Removing mc then removes just that link, from the pool and from ma's own table.
TEST_F(ParameterPoolTest, RemovingASourceKeepsOtherModulesLinks) {
    TestSource ma("UID_A"), mb("UID_B"), mc("UID_C");
    Parameter* a = ma.addReal(0, "A", 0.0f);
    Parameter* b = mb.addReal(0, "B", 0.0f);
    Parameter* c = mc.addReal(0, "C", 0.0f);
    pool().addSource(ma);
    pool().addSource(mb);
    pool().addSource(mc);
    ASSERT_TRUE(pool().link(a, b));
    ASSERT_TRUE(pool().link(a, c));
    std::vector<ParameterLink> ofC;
    pool().getLinksOf(mc, ofC);
    EXPECT_EQ(ofC, (std::vector<ParameterLink>{{a, c}}));

    pool().removeSource(mc);
    EXPECT_EQ(pool().getLinks(), (std::vector<ParameterLink>{{a, b}}));
    EXPECT_EQ(linksOf(ma), (std::vector<ParameterLink>{{a, b}}));
    EXPECT_FALSE(pool().contains(c));
    EXPECT_TRUE(pool().contains(b));
}

// Removing v0 has to remove three links: v0 to x0 and x1 to v0 from the pool, and p0 to v0, which
// the virtual parameter's constructor placed on module. Only v1 to x1 and p1 to v1 remain, and the
// window hears a single remove.
TEST_F(ParameterPoolTest, RemovingOneExportedParameterKeepsTheOthersLinks) {
    TestSource module("UID_M"), outside("UID_X");
    TestGroup group("UID_G", true);
    Parameter* p0 = module.addReal(0, "P0", 0.0f);
    Parameter* p1 = module.addReal(1, "P1", 0.0f);
    Parameter* v0 = group.add(std::make_unique<VirtualParameter>(&group, 0, p0));
    Parameter* v1 = group.add(std::make_unique<VirtualParameter>(&group, 1, p1));
    Parameter* x0 = outside.addReal(0, "X0", 0.0f);
    Parameter* x1 = outside.addReal(1, "X1", 0.0f);
    pool().addSource(group);
    ASSERT_TRUE(pool().link(v0, x0));
    ASSERT_TRUE(pool().link(v1, x1));
    ASSERT_TRUE(pool().link(x1, v0));
    pool().setGui(&window);
    window.calls.clear();

    pool().removeParameter(v0);
    // The virtual parameter is deleted only after the pool has let go of it, so no link is left
    // pointing at freed memory.
    group.take(0).reset();
    EXPECT_EQ(pool().getLinks(), (std::vector<ParameterLink>{{v1, x1}}));
    EXPECT_EQ(linksOf(group), (std::vector<ParameterLink>{{v1, x1}}));
    EXPECT_TRUE(linksOf(outside).empty());
    EXPECT_EQ(linksOf(module), (std::vector<ParameterLink>{{p1, v1}})) << "v0 unlinked itself from its target";
    EXPECT_EQ(window.calls, std::vector<std::string>{"remove UID_G:0"});
    EXPECT_TRUE(pool().contains(v1));

    // x0's only link went with v0 and x0 was never registered, so the window receives nothing
    // more.
    pool().removeParameter(x0);  // neither registered nor linked: nothing
    EXPECT_EQ(window.calls.size(), 1u);
}

// A parameter id and an owner id are both changed after registration. Listing, removal by
// parameter and removal by source must still find the entries, so lookups cannot depend on the
// keys as they were when the entries were stored.
TEST_F(ParameterPoolTest, KeysThatChangeAfterRegistrationDoNotLoseEntries) {
    TestSource module("UID_9"), other("UID_10"), elsewhere("UID_11");
    TestGroup group("UID_2", true);
    Parameter* target = module.addReal(0, "T", 0.0f);
    auto* exported = static_cast<VirtualParameter*>(group.add(std::make_unique<VirtualParameter>(&group, 4, target)));
    Parameter* plain = other.addReal(3, "O", 0.0f);
    Parameter* follower = elsewhere.addReal(0, "F", 0.0f);
    pool().addSource(module);
    pool().addSource(group);
    pool().addSource(other);
    ASSERT_TRUE(pool().link(exported, follower));

    exported->setId(1);        // renumbered after registration
    other.setUniqueId("UID_0");  // the owner's unique id changed too

    std::vector<Parameter*> ordered;
    pool().getParameters(ordered);
    // The order follows the current keys: "UID_0" then "UID_2" then "UID_9" compare as strings, so
    // plain comes first, then the renumbered exported, then target.
    EXPECT_EQ(ordered, (std::vector<Parameter*>{plain, exported, target})) << "sorted by the current ids";

    pool().removeParameter(exported);
    EXPECT_FALSE(pool().contains(exported));
    EXPECT_TRUE(pool().getLinks().empty());
    pool().removeSource(other);
    EXPECT_FALSE(pool().contains(plain));
    EXPECT_TRUE(pool().contains(target));
}

// clear has already dropped v's registration, but removeParameter must still remove the links that
// mention v before the object is deleted.
TEST_F(ParameterPoolTest, RemovingAParameterAfterClearStillRemovesItsLinks) {
    TestSource module("UID_M"), outside("UID_X");
    TestGroup group("UID_G", true);
    Parameter* p = module.addReal(0, "P", 0.0f);
    Parameter* v = group.add(std::make_unique<VirtualParameter>(&group, 0, p));
    Parameter* x = outside.addReal(0, "X", 0.0f);
    pool().addSource(group);
    ASSERT_TRUE(pool().link(v, x));
    pool().clear();

    pool().removeParameter(v);
    group.take(0).reset();
    EXPECT_TRUE(pool().getLinks().empty());
    EXPECT_TRUE(linksOf(group).empty()) << "no link is left pointing at the deleted parameter";
}

// link only records the connection and moves no value. b takes a's value only when a's source
// notifies a change.
TEST_F(ParameterPoolTest, MakingALinkMovesNoValue) {
    TestSource ma("UID_A"), mb("UID_B");
    Parameter* a = ma.addReal(0, "A", 1.0f);
    Parameter* b = mb.addReal(0, "B", 0.0f);
    ASSERT_TRUE(pool().link(a, b));
    EXPECT_EQ(valueOf(*b), 0.0f);
    ma.notifyParameterChanged(0);
    EXPECT_EQ(valueOf(*b), 1.0f);
}

}  // namespace
}  // namespace sarnox
