// Parameter tables, setters, parameter links and change notification of a parameter source.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Parameter.h"
#include "engine/ParameterSource.h"
#include "engine/VirtualParameter.h"
#include "tests/engine/ParameterTestSources.h"

// The sanitizer runtimes (the test builds use one) call these hooks on every
// allocation; absent without a sanitizer.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace sarnox {
namespace {

using test::TestSource;
using test::textOf;
using test::valueOf;
using Change = TestSource::Change;

TEST(ParameterSourceTest, ValueTextEndsWithABlankAndTheUnit) {
    TestSource source("UID_1");
    Parameter* bare = source.addReal(0, "Mix", 0.5f);
    Parameter* hz = source.add(std::make_unique<Parameter>(&source, 1, "Cutoff", 440.0f, ParameterWidget::Slider,
                                                           true, "Hz", 1, 20, 20000, 1, ParameterCurve::Frequency));
    EXPECT_EQ(source.getValueText(*bare), "0.500 ");
    EXPECT_EQ(source.getValueText(*hz), "440.0 Hz");
}

// Each setter returns false for an id with no parameter and changes nothing. Even successful
// setters call no change hook; only notifyParameterChanged does.
TEST(ParameterSourceTest, SettersReportUnknownIdsAndLeaveEverythingUnchanged) {
    TestSource source("UID_1");
    Parameter* p = source.addReal(0, "Mix", 0.5f);
    Parameter other(nullptr, 9, "o", 1.0f, ParameterWidget::Slider, true, "", 3, 0, 1, 0, ParameterCurve::Linear);
    EXPECT_FALSE(source.setParameter(5, other));
    EXPECT_FALSE(source.setParameterBool(5, true));
    EXPECT_FALSE(source.setParameterString(5, "1"));
    EXPECT_FALSE(source.setParameterInt(5, 1));
    EXPECT_FALSE(source.setParameterFloat(5, 1.0f));
    EXPECT_FALSE(source.setParameterEnabled(5, false));
    EXPECT_EQ(source.getParameter(5), nullptr);
    EXPECT_EQ(valueOf(*p), 0.5f);
    EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(source.changes().empty()) << "setters tell nobody";

    EXPECT_TRUE(source.setParameterFloat(0, 0.25f));
    EXPECT_EQ(valueOf(*p), 0.25f);
    EXPECT_TRUE(source.setParameterEnabled(0, false));
    EXPECT_FALSE(p->isEnabled());
    EXPECT_TRUE(source.changes().empty());

    Parameter* flag = source.addBoolean(1, "On", false);
    // For a known id, the result is whatever the parameter's own setter returns. A boolean refuses
    // "maybe" and stays at "0".
    EXPECT_FALSE(source.setParameterString(1, "maybe")) << "the setter's own refusal comes through";
    EXPECT_EQ(textOf(*flag), "0");
}

// Links may sit under an id that has no parameter. Notifying that id calls no hook on either side
// and leaves the target untouched.
TEST(ParameterSourceTest, NotifyingAnUnknownIdCallsNothing) {
    TestSource source("UID_1");
    TestSource target("UID_2");
    source.addReal(0, "A", 0.5f);
    Parameter* t = target.addReal(0, "T", 0.0f);
    source.addLink(1, t);  // a link from an id without a parameter
    source.notifyParameterChanged(1);
    EXPECT_TRUE(source.changes().empty());
    EXPECT_TRUE(target.changes().empty());
    EXPECT_EQ(valueOf(*t), 0.0f);
}

// A's position 0.5 is applied to each target through that target's own range and curve: 5 on 0 to
// 10 for B, and 640 on the frequency curve for D. C follows B's position, 0.5 of 100 to 200,
// giving 150. The hooks run depth first: A, then B, then C reached through B, and only then D.
TEST(ParameterSourceTest, ChainNotifiesDepthFirstInLinkOrder) {
    std::vector<Change> log;
    TestSource a("UID_A", &log), b("UID_B", &log), c("UID_C", &log), d("UID_D", &log);
    Parameter* pa = a.addReal(0, "A", 0.5f);
    Parameter* pb = b.addReal(3, "B", 0.0f, 0, 10);
    Parameter* pc = c.addReal(4, "C", 0.0f, 100, 200);
    Parameter* pd = d.addReal(5, "D", 0.0f, 20, 20000, ParameterCurve::Frequency);
    a.addLink(0, pb);
    b.addLink(3, pc);
    a.addLink(0, pd);

    a.notifyParameterChanged(0);
    EXPECT_FLOAT_EQ(valueOf(*pb), 5.0f);
    EXPECT_FLOAT_EQ(valueOf(*pc), 150.0f) << "C follows B's position, not A's number";
    EXPECT_FLOAT_EQ(valueOf(*pd), 640.0f);
    const std::vector<Change> expected{{&a, 0}, {&b, 3}, {&c, 4}, {&d, 5}};
    EXPECT_EQ(log, expected);
    (void)pa;
}

// getLinks appends to what the vector already holds. It lists links by ascending source id and,
// within one id, in the order they were added, so id 0's two links come before id 1's even though
// id 1's were added first.
TEST(ParameterSourceTest, LinksListAscendingBySourceIdAndInOrderAdded) {
    TestSource source("UID_1"), target("UID_2");
    Parameter* s0 = source.addReal(0, "S0", 0.0f);
    Parameter* s1 = source.addReal(1, "S1", 0.0f);
    Parameter* t0 = target.addReal(0, "T0", 0.0f);
    Parameter* t1 = target.addReal(1, "T1", 0.0f);
    Parameter* t2 = target.addReal(2, "T2", 0.0f);
    source.addLink(1, t2);
    source.addLink(0, t1);
    source.addLink(1, t0);
    source.addLink(0, t0);
    std::vector<ParameterLink> links{{nullptr, nullptr}};  // lists append
    source.getLinks(links);
    const std::vector<ParameterLink> expected{{nullptr, nullptr}, {s0, t1}, {s0, t0}, {s1, t2}, {s1, t0}};
    EXPECT_EQ(links, expected);
}

// Every link from id 0 whose target has t's id and owner goes, duplicates included. A target with
// the same id but another owner is kept.
TEST(ParameterSourceTest, RemoveLinkRemovesEveryLinkToTheSameTargetIdAndOwner) {
    TestSource source("UID_1"), target("UID_2"), elsewhere("UID_3");
    source.addReal(0, "S", 0.0f);
    Parameter* t = target.addReal(0, "T", 0.0f);
    Parameter* keep = target.addReal(1, "K", 0.0f);
    Parameter* sameIdOtherOwner = elsewhere.addReal(0, "E", 0.0f);
    source.addLink(0, t);
    source.addLink(0, keep);
    source.addLink(0, t);
    source.addLink(0, sameIdOtherOwner);
    source.removeLink(0, t);
    std::vector<ParameterLink> links;
    source.getLinks(links);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, keep);
    EXPECT_EQ(links[1].target, sameIdOtherOwner);
}

// Lists append and are sorted by id, negative ids included. The linkable list leaves out the text
// parameter and the one made non-linkable. The exportable list takes that one back in after
// setExportable(true). The second getParameters appends four more, giving eight.
TEST(ParameterSourceTest, ParameterListsAppendAscendingById) {
    TestSource source("UID_1");
    Parameter* text = source.addText(3, "Name", "x");
    Parameter* mode = source.addReal(-2, "Processing mode", 0.0f, 0, 2);
    Parameter* hidden = source.addReal(1, "Hidden", 0.0f, 0, 1, ParameterCurve::Linear, false);
    hidden->setExportable(true);
    Parameter* gain = source.addReal(0, "Gain", 0.0f);
    std::vector<Parameter*> all, linkable, exportable;
    source.getParameters(all);
    source.getLinkableParameters(linkable);
    source.getExportableParameters(exportable);
    EXPECT_EQ(all, (std::vector<Parameter*>{mode, gain, hidden, text}));
    EXPECT_EQ(linkable, (std::vector<Parameter*>{mode, gain}));
    EXPECT_EQ(exportable, (std::vector<Parameter*>{mode, gain, hidden}));
    source.getParameters(all);
    EXPECT_EQ(all.size(), 8u);
}

// take hands ownership to the caller and clears the slot. Taking the same id again gives a null
// pointer.
TEST(ParameterSourceTest, TakenParameterLeavesTheTable) {
    TestSource source("UID_1");
    Parameter* p = source.addReal(-2, "Processing mode", 0.0f, 0, 2);
    std::unique_ptr<Parameter> taken = source.take(-2);
    EXPECT_EQ(taken.get(), p);
    EXPECT_EQ(source.getParameter(-2), nullptr);
    EXPECT_EQ(source.take(-2), nullptr);
}

// A target whose hook removes a link of the source that is notifying it.
class UnlinkingTarget : public TestSource {
public:
    using TestSource::TestSource;
    // Both must be set before the hook acts, so a default-constructed target behaves like a plain
    // TestSource.
    ParameterSource* upstream = nullptr;
    Parameter* unlink = nullptr;
    void parameterChanged(int id) override {
        TestSource::parameterChanged(id);
        if (upstream && unlink) upstream->removeLink(0, unlink);
    }
};

// The first target's hook removes its own link while the source is still walking its links. The
// walk must not read the removed entry. Here the third target is still reached and two links
// remain, as the comment below describes.
TEST(ParameterSourceTest, WalkSurvivesAHookThatRemovesALink) {
    TestSource source("UID_1");
    UnlinkingTarget first("UID_2");
    TestSource second("UID_3"), third("UID_4");
    source.addReal(0, "S", 1.0f);
    Parameter* p1 = first.addReal(0, "T1", 0.0f);
    Parameter* p2 = second.addReal(0, "T2", 0.0f);
    Parameter* p3 = third.addReal(0, "T3", 0.0f);
    source.addLink(0, p1);
    source.addLink(0, p2);
    source.addLink(0, p3);
    first.upstream = &source;
    first.unlink = p1;  // the first target removes its own link when told

    source.notifyParameterChanged(0);
    EXPECT_EQ(valueOf(*p1), 1.0f);
    // The run shrank under the walk: the step that would have reached the second
    // target now lands on the third; nothing reads a removed entry.
    EXPECT_EQ(valueOf(*p3), 1.0f);
    std::vector<ParameterLink> links;
    source.getLinks(links);
    EXPECT_EQ(links.size(), 2u);
    (void)p2;
}

// Counts the allocations this thread makes while a watch is open.
thread_local bool watchingAllocations = false;
// Thread-local, so allocations made by other threads during the watch are not counted.
thread_local int allocationsSeen = 0;
// Installed as the sanitizer's malloc hook; counts only while a watch is open.
void countAllocation(const volatile void*, std::size_t) {
    if (watchingAllocations) ++allocationsSeen;
}
void ignoreFree(const volatile void*) {}

TEST(ParameterSourceTest, NotifyingRealAndBooleanLinksAllocatesNothing) {
    // The weak declaration resolves to null when no sanitizer runtime is linked, so the case is
    // skipped instead of calling through a null pointer.
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs a sanitizer runtime to watch allocations";
    // Static so the hooks are installed once per process, however many times the case runs.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) != 0;
    ASSERT_TRUE(installed);

    std::vector<Change> log;
    log.reserve(64);  // the fixture's own record of the hooks must not count
    TestSource driver("UID_1", &log), middle("UID_2", &log), module("UID_3", &log), group("UID_4", &log);
    driver.addReal(0, "Knob", 0.0f);
    // The gain curve's top value is the Gain10dB full-scale value, so the knob's position passes
    // straight through to it.
    Parameter* gain = middle.addReal(0, "Gain", 0.0f, 0.0f, 3.1622777f, ParameterCurve::Gain10dB);
    Parameter* flag = middle.addBoolean(1, "On", false);
    Parameter* cutoff = module.addReal(0, "Cutoff", 20.0f, 20.0f, 20000.0f, ParameterCurve::Frequency);
    Parameter* exported = group.add(std::make_unique<VirtualParameter>(&group, 0, cutoff));
    driver.addLink(0, gain);
    driver.addLink(0, flag);
    middle.addLink(0, exported);  // through the group into the module, and the echo back

    std::vector<float> positions{0.1f, 0.5f, 0.9f, 0.0f};
    watchingAllocations = true;
    allocationsSeen = 0;
    // Each pass sets the driver's value and notifies, running the gain, boolean and
    // exported-to-cutoff links. That includes the echo link from cutoff back to the virtual
    // parameter. None of it may allocate.
    for (float position : positions) {
        driver.setParameterFloat(0, position);
        driver.notifyParameterChanged(0);
    }
    watchingAllocations = false;
    EXPECT_EQ(allocationsSeen, 0);
    // Four passes, each reaching at least five hooks.
    EXPECT_GE(log.size(), 4u * 5u);
    // The last position is 0, which gives 20 at the bottom of the frequency curve and false for
    // the boolean.
    EXPECT_FLOAT_EQ(valueOf(*cutoff), 20.0f);
    EXPECT_EQ(textOf(*flag), "0");
    // The hooks themselves must see allocations, or the check above proves nothing.
    watchingAllocations = true;
    // A known allocation made under the watch must be counted, proving that a count of zero means
    // something.
    auto probe = std::make_unique<int>(1);
    watchingAllocations = false;
    EXPECT_EQ(allocationsSeen, 1);
}

}  // namespace
}  // namespace sarnox
