// Tests of making library groups through the group factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "factory/GroupFactory.h"
#include "factory/GroupLibraryFixture.h"
#include "factory/LayoutReadScope.h"
#include "io/mediapool/MediaPool.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

using test::GroupAttributes;

// Holds an XML prologue and an unclosed BoardLayout element, so no reader can finish it; the tests
// write it over a group file to make that one file fail to load.
const std::string brokenGroup = "<?xml version=\"1.0\"?>\n<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n<BoardLayout>\n";

/// The groups library as the program has it: inside the Factory's singleton,
/// which the layout reader also makes its modules with.
class GroupFactoryCreateTest : public test::GroupLibraryTest {
protected:
    // Each test gets the Factory singleton made anew, and its group library with it, and an empty
    // media pool, so counters, parse counts and pooled files never carry over from an earlier
    // test.
    ~GroupFactoryCreateTest() override {
        Factory::release();
        MediaPool::instance().unloadAll();
    }

    // Calling Factory::instance() first is what brings the group library into being, so
    // existingInstance() can be checked right after. Clearing the notifier drops whatever building
    // the library showed, leaving only what the test's own steps report.
    GroupFactory& library() {
        Factory::instance();
        GroupFactory* library = GroupFactory::existingInstance();
        EXPECT_NE(library, nullptr);
        notifier_.messages.clear();
        return *library;
    }

    // Gives null for a module that is not a GizmolGroup, so the ASSERT_NE checks below prove the
    // factory made a group and not some other module.
    static GizmolGroup* asGroup(const std::unique_ptr<Gizmol>& module) {
        return dynamic_cast<GizmolGroup*>(module.get());
    }
};

TEST_F(GroupFactoryCreateTest, GroupsOfOneTypeAreNumberedAfterTheirName) {
    const std::string pad = groupPath("Pad.ggrp");
    test::writeWholeFile(pad, test::groupFileText({"Warm Pad", "com.example.pad", "", "1.0", ""},
                                                  "\t\t<Gizmol id=\"UID_901\" type=\"com.example.nowhere\" "
                                                  "displayName=\"Inner\"/>\n"));
    library();

    std::unique_ptr<Gizmol> first = Factory::instance().createGizmol("com.example.pad", "");
    std::unique_ptr<Gizmol> second = Factory::instance().createGizmol("com.example.pad", "");
    ASSERT_NE(asGroup(first), nullptr);
    ASSERT_NE(asGroup(second), nullptr);
    // The per-type counter starts at 0 and moves on with each create: the first group is "Warm
    // Pad_0", the second "Warm Pad_1", and counterOf then reports 2.
    EXPECT_EQ(first->getName(), "Warm Pad_0");
    EXPECT_EQ(second->getName(), "Warm Pad_1");
    EXPECT_EQ(first->getType(), "com.example.pad");
    // The one inner Gizmol counts as a child even though its type, com.example.nowhere, is
    // declared by no group file in this test.
    EXPECT_EQ(asGroup(first)->getChildCount(), 1u);
    EXPECT_NE(first->getId(), second->getId());
    EXPECT_EQ(GroupFactory::existingInstance()->counterOf("com.example.pad"), 2u);
    EXPECT_TRUE(notifier_.messages.empty());

    // A type without a record gives nothing, and still counts.
    EXPECT_EQ(GroupFactory::existingInstance()->create("com.example.missing"), nullptr);
    // create() moved the counter before finding no record: one failed create leaves it at 1.
    EXPECT_EQ(GroupFactory::existingInstance()->counterOf("com.example.missing"), 1u);
}

TEST_F(GroupFactoryCreateTest, OnlyTheFileOfTheChosenRecordIsRead) {
    const std::string first = groupPath("a.ggrp");
    const std::string second = groupPath("b.ggrp");
    test::writeWholeFile(first, test::groupFileText({"A", "com.example.same", "", "", "A"}));
    test::writeWholeFile(second, test::groupFileText({"B", "com.example.same", "", "", "B"}));
    GroupFactory& groups = library();

    // The record filed under "B" comes last in record order.
    test::writeWholeFile(first, brokenGroup);
    // Both files declare com.example.same, and create() takes the record of b.ggrp. That a.ggrp
    // now holds brokenGroup and still nothing is reported shows a.ggrp was never opened.
    std::unique_ptr<Gizmol> made = groups.create("com.example.same");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "B_0");
    EXPECT_TRUE(notifier_.messages.empty());

    // The chosen file failing gives nothing; the reader says why.
    test::writeWholeFile(second, brokenGroup);
    // The failure comes back as null, not as an exception, and the layout reader adds exactly one
    // message.
    EXPECT_EQ(groups.create("com.example.same"), nullptr);
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].title, "Unable to load file");
}

TEST_F(GroupFactoryCreateTest, AGroupFileHoldingItsOwnTypeDoesNotLoadItselfWithoutEnd) {
    test::writeWholeFile(groupPath("Self.ggrp"),
                         test::groupFileText({"Self", "com.example.self", "", "", ""},
                                             "\t\t<Gizmol id=\"UID_901\" type=\"com.example.self\"/>\n"
                                             "\t\t<Gizmol id=\"UID_902\" type=\"com.example.other\"/>\n"));
    test::writeWholeFile(groupPath("Other.ggrp"),
                         test::groupFileText({"Other", "com.example.other", "", "", ""},
                                             "\t\t<Gizmol id=\"UID_903\" type=\"com.example.self\"/>\n"));
    library();

    // Self lists both itself and Other, and Other lists Self. Both requests for Self, direct and
    // through Other, are skipped, so the tree stops after one level of Other.
    std::unique_ptr<Gizmol> made = Factory::instance().createGizmol("com.example.self", "");
    ASSERT_NE(asGroup(made), nullptr);
    // Self holds Other, and Other's request for Self is skipped.
    ASSERT_EQ(asGroup(made)->getChildCount(), 1u);
    // getChildIds().front() is the only child, since the count was just checked to be 1.
    auto* other = dynamic_cast<GizmolGroup*>(asGroup(made)->getChild(asGroup(made)->getChildIds().front()));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getType(), "com.example.other");
    EXPECT_EQ(other->getChildCount(), 0u);

    // Nothing stays marked as loading: the next group loads as the first did.
    std::unique_ptr<Gizmol> again = Factory::instance().createGizmol("com.example.self", "");
    ASSERT_NE(asGroup(again), nullptr);
    EXPECT_EQ(asGroup(again)->getChildCount(), 1u);
}

TEST_F(GroupFactoryCreateTest, EachGroupFileIsParsedOncePerReadAndAFanOutIsRefusedAtOnce) {
    // Fan holds 40 Leaf groups, Leaf two modules: 121 modules from two files
    test::writeWholeFile(groupPath("Leaf.ggrp"),
                         test::groupFileText({"Leaf", "com.example.leaf", "", "", ""},
                                             "\t\t<Gizmol id=\"UID_801\" type=\"com.example.nowhere\"/>\n"
                                             "\t\t<Gizmol id=\"UID_802\" type=\"com.example.nowhere\"/>\n"));
    // Forty references to Leaf, with ids UID_910 to UID_949, so each one is distinct.
    std::string leaves;
    for (int i = 0; i < 40; ++i)
        leaves += "\t\t<Gizmol id=\"UID_9" + std::to_string(10 + i) + "\" type=\"com.example.leaf\"/>\n";
    test::writeWholeFile(groupPath("Fan.ggrp"), test::groupFileText({"Fan", "com.example.fan", "", "", ""}, leaves));
    library();

    std::size_t before = LayoutReadScope::filesParsedForTests();
    std::unique_ptr<Gizmol> made = Factory::instance().createGizmol("com.example.fan", "");
    ASSERT_NE(asGroup(made), nullptr);
    EXPECT_EQ(asGroup(made)->getChildCount(), 40u);
    // Leaf.ggrp is referenced 40 times yet parsed once: the read parses Fan.ggrp and Leaf.ggrp a
    // single time each, for a difference of 2.
    EXPECT_EQ(LayoutReadScope::filesParsedForTests() - before, 2u);
    EXPECT_TRUE(notifier_.messages.empty());

    // Over the budget: refused, each file still parsed once
    LayoutReadScope::setModuleBudgetForTests(100);
    before = LayoutReadScope::filesParsedForTests();
    EXPECT_EQ(Factory::instance().createGizmol("com.example.fan", ""), nullptr);
    // Resetting the budget right after the call, before any ASSERT can return early, keeps the
    // lowered value from outliving this check.
    LayoutReadScope::setModuleBudgetForTests(0);
    EXPECT_EQ(LayoutReadScope::filesParsedForTests() - before, 2u);
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].title, "Unable to load file");

    // A new read parses anew: a file changed since is read as it is now
    test::writeWholeFile(groupPath("Leaf.ggrp"), brokenGroup);
    notifier_.messages.clear();
    before = LayoutReadScope::filesParsedForTests();
    // A fresh createGizmol is a new read: Leaf.ggrp is parsed again (a difference of 1) and its
    // broken text is seen, rather than the earlier parse being reused.
    std::unique_ptr<Gizmol> broken = Factory::instance().createGizmol("com.example.leaf", "");
    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(LayoutReadScope::filesParsedForTests() - before, 1u);
}

TEST_F(GroupFactoryCreateTest, AGroupFileCanPoolOnlyRegularFiles) {
    const std::string pipe = base() + "/pipe.wav";
    // Opening a named pipe for reading blocks until some writer opens it, and /dev/zero never
    // ends, so neither of them may be read into the pool.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string sound = base() + "/sound.wav";
    test::writeRampFile(sound, 16);
    const std::string mediaPool = "\t<MediaPool>\n\t\t<MediaEntry filename=\"" + pipe +
                                  "\"/>\n\t\t<MediaEntry filename=\"/dev/zero\"/>\n\t\t<MediaEntry filename=\"" +
                                  sound + "\"/>\n\t</MediaPool>\n";
    test::writeWholeFile(groupPath("Sampler.ggrp"),
                         test::groupFileText({"Sampler", "com.example.sampler", "", "", ""}, "", mediaPool));
    library();

    // The group is still made even though two of its three media entries fail.
    std::unique_ptr<Gizmol> made = Factory::instance().createGizmol("com.example.sampler", "");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(MediaPool::instance().contains(pipe));
    EXPECT_FALSE(MediaPool::instance().contains("/dev/zero"));
    EXPECT_TRUE(MediaPool::instance().contains(sound));
    // One "Gizmol Error" per refused entry, in the order the entries appear in the file; the
    // regular sound file is pooled without any message.
    ASSERT_EQ(notifier_.messages.size(), 2u);
    EXPECT_EQ(notifier_.messages[0].title, "Gizmol Error");
    EXPECT_EQ(notifier_.messages[0].text, "Unable to load : " + pipe);
    EXPECT_EQ(notifier_.messages[1].text, "Unable to load : /dev/zero");
}

}  // namespace
}  // namespace sarnox
