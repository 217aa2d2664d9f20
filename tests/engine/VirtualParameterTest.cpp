// Exported group parameters: forwarding to the target, the echo through the target's link, deletion.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/NameChangeListener.h"
#include "engine/NameChangeRegistry.h"
#include "engine/VirtualParameter.h"
#include "tests/engine/ParameterTestSources.h"

namespace sarnox {
namespace {

using test::TestSource;
using test::textOf;
using test::valueOf;
using Change = TestSource::Change;

// A module M inside a group G that exports M's parameter 2 as its parameter 7.
class VirtualParameterTest : public ::testing::Test {
protected:
    // Every change notification from any test source, recorded in order as (source, parameter id),
    // so the order across sources can be compared.
    std::vector<Change> log;
    TestSource module{"UID_M", &log};
    TestSource group{"UID_G", &log};
    Parameter* target = nullptr;
    // Both stay null until exportReal is called.
    VirtualParameter* exported = nullptr;

    void exportReal(float value, float min, float max, ParameterCurve curve) {
        // The module gets a real parameter with id 2, precision 2 and step 1.
        target = module.add(std::make_unique<Parameter>(&module, 2, "Cutoff", value, ParameterWidget::Slider, true,
                                                        "Hz", 2, min, max, 1.0f, curve));
        // The group's parameter 7 points at the target; the cast holds because the object added is
        // a VirtualParameter.
        exported = static_cast<VirtualParameter*>(group.add(std::make_unique<VirtualParameter>(&group, 7, target)));
    }

    std::size_t linkCount(const ParameterSource& source) const {
        std::vector<ParameterLink> links;
        source.getLinks(links);
        // Counts a source's links by collecting them into a scratch vector.
        return links.size();
    }
};

TEST_F(VirtualParameterTest, ForwardsReadsToTheTargetAndKeepsItsOwnIdentity) {
    exportReal(440.0f, 20.0f, 20000.0f, ParameterCurve::Frequency);
    target->setChoices({"a"});
    EXPECT_EQ(exported->getName(), "Cutoff");
    EXPECT_EQ(exported->getId(), 7);
    EXPECT_EQ(exported->getOwner(), &group);
    EXPECT_EQ(exported->getTarget(), target);
    EXPECT_EQ(exported->getType(), ParameterType::Real);
    EXPECT_EQ(exported->getWidget(), ParameterWidget::Slider);
    EXPECT_EQ(exported->getUnit(), "Hz");
    EXPECT_EQ(exported->getPrecision(), 2);
    EXPECT_EQ(exported->getMin(), 20.0f);
    EXPECT_EQ(exported->getMax(), 20000.0f);
    EXPECT_EQ(exported->getStep(), 1.0f);
    EXPECT_EQ(valueOf(*exported), 440.0f);
    // Precision 2 gives two decimals.
    EXPECT_EQ(textOf(*exported), "440.00");
    EXPECT_DOUBLE_EQ(exported->toNormalized(), target->toNormalized());
    EXPECT_TRUE(exported->isLinkable());

    // The widget and id belong to the exported parameter itself: changing them leaves the target's
    // as they were.
    exported->setWidget(ParameterWidget::NoGui);
    EXPECT_EQ(exported->getWidget(), ParameterWidget::NoGui);
    EXPECT_EQ(target->getWidget(), ParameterWidget::Slider);
    exported->setId(9);
    EXPECT_EQ(exported->getId(), 9);

    exported->setSaveable(true);
    // The exported parameter stays unsaveable even when asked to be saveable.
    EXPECT_FALSE(exported->isSaveable());
    exported->setEnabled(false);
    // Enabling and the user maximum are passed through to the target.
    EXPECT_FALSE(target->isEnabled());
    EXPECT_TRUE(exported->setUserMax(10000.0f));
    EXPECT_EQ(target->getUserMax(), 10000.0f);
}

TEST_F(VirtualParameterTest, ChoicesAreTheTargets) {
    exportReal(0.0f, 0.0f, 1.0f, ParameterCurve::Linear);
    target->setChoices({"Off", "On"});
    EXPECT_EQ(exported->getChoices(), target->getChoices());
    EXPECT_TRUE(exported->addChoice("Auto"));
    // addChoice on the export appends to the target's list, and with three choices the target's
    // maximum becomes the last index, 2.
    EXPECT_EQ(target->getChoices(), (std::vector<std::string>{"Off", "On", "Auto"}));
    EXPECT_EQ(target->getMax(), 2.0f);
}

TEST_F(VirtualParameterTest, NameIsCopiedOnceAndAnnounced) {
    struct Listener : NameChangeListener {
        std::vector<std::string> names;
        void nameChanged(NamedObject*, const std::string&, const std::string& newName) override {
            names.push_back(newName);
        }
    } listener;
    NameChangeRegistry::instance().addListener(&listener);
    exportReal(0.0f, 0.0f, 1.0f, ParameterCurve::Linear);
    // Creating the export announces the name once, copied from the target.
    EXPECT_EQ(listener.names, std::vector<std::string>{"Cutoff"});
    target->setName("Brightness");
    // Renaming the target afterwards does not reach the export.
    EXPECT_EQ(exported->getName(), "Cutoff");
    // Releasing the registry drops the local listener before it goes out of scope.
    NameChangeRegistry::release();
}

TEST_F(VirtualParameterTest, SettingNotifiesTheTargetsOwnerAndItsLinksAmongThemTheGroup) {
    exportReal(100.0f, 0.0f, 1000.0f, ParameterCurve::Linear);
    TestSource outside("UID_X", &log);
    Parameter* follower = outside.addReal(0, "Follower", 0.0f, 0.0f, 10.0f);
    // A link from the group's parameter 7 to the outside follower.
    group.addLink(7, follower);  // a link leaving the exported parameter

    EXPECT_TRUE(exported->setFloat(500.0f));
    EXPECT_EQ(valueOf(*target), 500.0f);
    // 500 is half of 0..1000, so the linked follower on 0..10 gets 5.
    EXPECT_FLOAT_EQ(valueOf(*follower), 5.0f);
    // The module announces the target (2), the group announces 7 through the echo link, and the
    // follower's source announces last.
    const std::vector<Change> expected{{&module, 2}, {&group, 7}, {&outside, 0}};
    EXPECT_EQ(log, expected);

    log.clear();
    // setString parses the text and sets the target, whose source is announced first.
    EXPECT_TRUE(exported->setString("250"));
    EXPECT_EQ(valueOf(*target), 250.0f);
    EXPECT_EQ(log.front(), (Change{&module, 2}));
}

TEST_F(VirtualParameterTest, FailedSetNotifiesNobody) {
    Parameter* flag = module.addBoolean(3, "On", false);
    VirtualParameter exportedFlag(&group, 8, flag);
    // Text that is not a boolean fails the set, and nothing is announced.
    EXPECT_FALSE(exportedFlag.setString("perhaps"));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(exportedFlag.setBool(true));
    // A true boolean reads as "1".
    EXPECT_EQ(textOf(*flag), "1");
    EXPECT_EQ(log.front(), (Change{&module, 3}));
}

TEST_F(VirtualParameterTest, AssignWithinTheToleranceSetsAndNotifiesNothing) {
    exportReal(0.5f, 0.0f, 1.0f, ParameterCurve::Linear);
    // 0.500004 lies within the tolerance of 0.5, so assign neither changes the target nor
    // announces anything.
    Parameter near(nullptr, 0, "n", 0.500004f, ParameterWidget::Slider, true, "", 3, 0, 1, 0, ParameterCurve::Linear);
    exported->assign(near);
    EXPECT_EQ(valueOf(*target), 0.5f);
    EXPECT_TRUE(log.empty());

    Parameter far(nullptr, 0, "f", 0.25f, ParameterWidget::Slider, true, "", 3, 0, 1, 0, ParameterCurve::Linear);
    // 0.25 is outside the tolerance: the target changes, and the module, then the group, are
    // announced.
    exported->assign(far);
    EXPECT_EQ(valueOf(*target), 0.25f);
    const std::vector<Change> expected{{&module, 2}, {&group, 7}};
    EXPECT_EQ(log, expected);
}

TEST_F(VirtualParameterTest, AssignMovesTextAndTruthOnlyWhenTheyDiffer) {
    Parameter* name = module.addText(4, "Label", "same");
    Parameter* flag = module.addBoolean(5, "On", true);
    Parameter& exportedName = *group.add(std::make_unique<VirtualParameter>(&group, 10, name));
    Parameter& exportedFlag = *group.add(std::make_unique<VirtualParameter>(&group, 11, flag));
    Parameter sameText(nullptr, 0, "s", std::string("same"), ParameterWidget::TextBox, false, "", ParameterCurve::Linear);
    Parameter on(nullptr, 0, "b", true, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    // The same text and the same truth value: no change, and nothing is announced.
    exportedName.assign(sameText);
    exportedFlag.assign(on);
    EXPECT_TRUE(log.empty());

    Parameter otherText(nullptr, 0, "s", std::string("new"), ParameterWidget::TextBox, false, "", ParameterCurve::Linear);
    Parameter off(nullptr, 0, "b", false, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    exportedName.assign(otherText);
    exportedFlag.assign(off);
    EXPECT_EQ(textOf(*name), "new");
    EXPECT_EQ(textOf(*flag), "0");
    const std::vector<Change> expected{{&module, 4}, {&group, 10}, {&module, 5}, {&group, 11}};
    EXPECT_EQ(log, expected) << "each: the module, then the group through the echo";
}

// The target's change comes back into the exported parameter through its link;
// with any curve, that echo must end at once (the cube curves' round trip is
// not exact and would otherwise move the value a little on every pass until
// the stack overflows).
TEST_F(VirtualParameterTest, EchoThroughTheTargetEndsForEveryCurve) {
    const ParameterCurve curves[] = {ParameterCurve::Linear,    ParameterCurve::Square,   ParameterCurve::Cube,
                                     ParameterCurve::Frequency, ParameterCurve::Gain10dB, ParameterCurve::Gain12dB};
    // Every curve is tried with values from 0.3 to 12345, all within the 0..20000 range.
    const float values[] = {0.3f, 7.0f, 1000.0f, 12345.0f};
    for (ParameterCurve curve : curves) {
        for (float value : values) {
            log.clear();
            TestSource inner("UID_I", &log), outer("UID_O", &log), driver("UID_D", &log);
            Parameter* p = inner.add(std::make_unique<Parameter>(&inner, 0, "P", 0.0f, ParameterWidget::Slider, true,
                                                                 "", 3, 0.0f, 20000.0f, 0.0f, curve));
            auto* v = static_cast<VirtualParameter*>(outer.add(std::make_unique<VirtualParameter>(&outer, 1, p)));
            Parameter* knob = driver.addReal(0, "Knob", 0.0f, 0.0f, 20000.0f, curve);
            // Links the driver's knob to the exported parameter, so a knob change reaches p
            // through v and echoes back.
            driver.addLink(0, v);

            ASSERT_TRUE(v->setFloat(value));
            EXPECT_EQ(valueOf(*p), value);
            const std::vector<Change> direct{{&inner, 0}, {&outer, 1}};
            // A direct set gives exactly two announcements, inner then outer, and no further pass.
            EXPECT_EQ(log, direct) << "curve " << int(curve) << " value " << value;

            log.clear();
            knob->setFloat(value * 0.5f);
            driver.notifyParameterChanged(0);
            // A change from outside stays within four announcements instead of growing with every
            // inexact round trip.
            EXPECT_LE(log.size(), 4u) << "curve " << int(curve) << " value " << value;
        }
    }
}

TEST_F(VirtualParameterTest, DeletingRemovesExactlyItsOwnLink) {
    exportReal(0.5f, 0.0f, 1.0f, ParameterCurve::Linear);
    TestSource outside("UID_X");
    Parameter* follower = outside.addReal(0, "Follower", 0.0f);
    module.addLink(2, follower);
    // Two links leave the module: the echo link to the exported parameter and the follower's.
    EXPECT_EQ(linkCount(module), 2u);

    std::unique_ptr<Parameter> removed = group.take(7);
    // Destroying the taken parameter removes only its own echo link from the module, so the
    // follower's link remains.
    removed.reset();
    std::vector<ParameterLink> links;
    module.getLinks(links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].target, follower);
}

TEST_F(VirtualParameterTest, EqualsComparesTheTargetsValueUnderItsOwnId) {
    exportReal(0.5f, 0.0f, 1.0f, ParameterCurve::Linear);
    Parameter same(nullptr, 7, "s", 0.5f, ParameterWidget::Slider, true, "", 3, 0, 1, 0, ParameterCurve::Linear);
    Parameter targetsId(nullptr, 2, "s", 0.5f, ParameterWidget::Slider, true, "", 3, 0, 1, 0, ParameterCurve::Linear);
    // equals compares the id with the export's own 7 and the value with the target's.
    EXPECT_TRUE(exported->equals(same));
    // Id 2 is the target's, not the export's, so a matching value is not enough.
    EXPECT_FALSE(exported->equals(targetsId));
    target->setFloat(0.75f);
    // After the target moves to 0.75, the value no longer matches.
    EXPECT_FALSE(exported->equals(same));
}

}  // namespace
}  // namespace sarnox
