// Tests of clipboard selections: what a copy writes, and pastes with fresh ids, renamed links and hostile texts.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "engine/VirtualParameter.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"

namespace sarnox {
namespace {

using namespace sarnox::test;

// Builds a module of the given type, gives it id and name, checks that init succeeds and hands it
// to the group; the returned reference points at the object the group now owns.
template <typename Module>
Module& place(GizmolGroup& group, const std::string& id, const std::string& name) {
    auto module = std::make_unique<Module>();
    module->setId(id);
    module->setName(name);
    EXPECT_TRUE(module->init());
    // Taken before the move, because module is empty once moved into addChild; the reference is
    // usable only while the group keeps the child.
    Module& made = *module;
    group.addChild(std::move(module));
    return made;
}

/// The children of the group that are not in the list of ids it had before.
std::vector<Gizmol*> newChildren(const GizmolGroup& group, const std::vector<std::string>& before) {
    std::vector<Gizmol*> added;
    for (const std::string& id : group.getChildIds()) {
        bool old = false;
        // Once a match sets old, the || keeps it true; each child is checked against the whole
        // list.
        for (const std::string& known : before) old = old || known == id;
        if (!old) added.push_back(group.getChild(id));
    }
    return added;
}

// Each test starts from a root group UID_R holding Tone UID_A and Filter UID_B, with output
// channel 0 of the tone linked to input 0 of the filter. Members are built in declaration order,
// so environment and adapters exist before layout and are destroyed after it.
class LayoutSelectionTest : public ::testing::Test {
protected:
    LayoutSelectionTest() {
        root = layout.getRootGroup();
        root->setId("UID_R");
        tone = &place<LayoutTone>(*root, "UID_A", "Tone");
        filter = &place<LayoutFilter>(*root, "UID_B", "Filter");
        EXPECT_TRUE(root->addLink(LinkDescription("UID_A", 0, "UID_B", 0)));
    }

    // Writes the objects as clipboard text; the second serializer argument is true here, as for
    // the undo paster below that keeps ids, while the pasting tests build their own serializer
    // with false.
    std::string copy(const std::vector<SelectedObject>& objects, int pasteCount = 1) {
        XMLSerializer serializer(pasteCount, true);
        return serializer.selectionText(objects);
    }

    // Its notifier collects the messages that the failure tests count and read.
    LayoutEnvironment environment;
    LayoutPolyAdapter::MakerScope adapters;
    BoardLayout layout;
    // Non-owning pointers: root comes from layout, and tone and filter are owned by root.
    GizmolGroup* root = nullptr;
    LayoutTone* tone = nullptr;
    LayoutFilter* filter = nullptr;
};

TEST_F(LayoutSelectionTest, SelectionTextIsAFragmentWithoutDeclarationDoctypeOrLayoutElements) {
    const std::string text = copy({SelectedObject::body(tone), SelectedObject::other(),
                                   SelectedObject::cable(LinkDescription("UID_A", 0, "UID_B", 0))});
    // rfind from position 0 can match only at the start, so this is a prefix test: the root is
    // named as parent group and the selected body follows right after.
    EXPECT_EQ(text.rfind("<GizmolSelection parentGroup=\"UID_R\">\n\t<Gizmol id=\"UID_A\"", 0), 0u) << text;
    // The cable is written last, with its original ids, just before the closing tag.
    EXPECT_NE(text.find("\n\t<Link producerId=\"UID_A\" producerChannel=\"0\" listenerId=\"UID_B\" listenerChannel=\"0\"/>\n"
                        "</GizmolSelection>\n"),
              std::string::npos);
    // None of the parts of a whole layout document may appear in a fragment.
    for (const char* absent : {"<?xml", "<!DOCTYPE", "<MediaPool", "<Automation", "<SyncLink"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    // Without a body there is no parent group.
    EXPECT_EQ(copy({SelectedObject::cable(LinkDescription("UID_A", 0, "UID_B", 0))}).rfind("<GizmolSelection>\n", 0), 0u);
}

TEST_F(LayoutSelectionTest, TwoLinkedModulesPastedInTheirGroupAreLinkedToEachOtherUnderFreshIds) {
    const std::string text = copy({SelectedObject::body(tone), SelectedObject::body(filter),
                                   SelectedObject::cable(LinkDescription("UID_A", 0, "UID_B", 0))});
    const std::vector<std::string> before = root->getChildIds();
    // Paste count 2 drives the name suffix checked below.
    XMLSerializer paster(2, false);
    ASSERT_TRUE(paster.pasteSelection(text, *root));
    ASSERT_EQ(root->getChildCount(), 4u);
    // One entry per pasted module, keyed by the old id; the cable adds none.
    ASSERT_EQ(paster.idRemap().size(), 2u);
    const std::string newTone = paster.idRemap().at("UID_A");
    const std::string newFilter = paster.idRemap().at("UID_B");
    // The cable is rewritten through the remap, so it joins the copies; the original link stays,
    // giving two links in all.
    EXPECT_TRUE(root->hasLink(LinkDescription(newTone, 0, newFilter, 0)));
    EXPECT_TRUE(root->hasLink(LinkDescription("UID_A", 0, "UID_B", 0)));
    EXPECT_EQ(root->getLinks().size(), 2u);
    // The paste count names the copies after their originals.
    EXPECT_EQ(root->getChild(newTone)->getName(), "Tone (2)");
    EXPECT_EQ(root->getChild(newFilter)->getName(), "Filter (2)");
    // Complete modules, registered for parameter links.
    auto* pastedTone = dynamic_cast<LayoutTone*>(root->getChild(newTone));
    ASSERT_NE(pastedTone, nullptr);
    // Each lifecycle step ran once on the copy, and its parameter is in the pool, so parameter
    // links can reach it.
    EXPECT_EQ(pastedTone->initCalls, 1);
    EXPECT_EQ(pastedTone->restoreCalls, 1);
    EXPECT_EQ(pastedTone->addedCalls, 1);
    EXPECT_TRUE(ParameterPool::instance().contains(pastedTone->getParameter(0)));
    // Cross-checks the remap against the ids the root had before the paste.
    EXPECT_EQ(newChildren(*root, before).size(), 2u);
}

// The producer UID_A is not in the selection, so only the listener end is remapped and the copy is
// fed by the original tone.
TEST_F(LayoutSelectionTest, ModuleCopiedWithItsInputCableIsFedByTheSameProducer) {
    const std::string text = copy({SelectedObject::body(filter),
                                   SelectedObject::cable(LinkDescription("UID_A", 0, "UID_B", 0))});
    XMLSerializer paster(1, false);
    ASSERT_TRUE(paster.pasteSelection(text, *root));
    const std::string copyId = paster.idRemap().at("UID_B");
    EXPECT_TRUE(root->hasLink(LinkDescription("UID_A", 0, copyId, 0)));
    // Channel 0 of the tone now feeds both the original filter and the copy.
    EXPECT_EQ(tone->getOutputLinkCount(0), 2);
}

TEST_F(LayoutSelectionTest, CableFromTheGroupInputIsKeptInItsGroupAndDroppedInAnother) {
    // A child group UID_G whose own id is the producer end of a link into UID_M.
    auto inner = std::make_unique<GizmolGroup>(root);
    inner->setId("UID_G");
    ASSERT_TRUE(inner->setChannelCounts(1, 0, 0, 0, 0, 0, 0, 0));
    LayoutFilter& innerFilter = place<LayoutFilter>(*inner, "UID_M", "Inner");
    ASSERT_TRUE(inner->addLink(LinkDescription("UID_G", 0, "UID_M", 0)));
    GizmolGroup& group = *inner;
    root->addChild(std::move(inner));

    const std::string text = copy({SelectedObject::body(&innerFilter),
                                   SelectedObject::cable(LinkDescription("UID_G", 0, "UID_M", 0))});
    XMLSerializer intoAnother(1, false);
    // Pasted into the root, the cable's producer UID_G is not the group pasted into, so the cable
    // is dropped while the module still arrives.
    ASSERT_TRUE(intoAnother.pasteSelection(text, *root));
    const std::string other = intoAnother.idRemap().at("UID_M");
    EXPECT_NE(root->getChild(other), nullptr);
    EXPECT_EQ(root->getLinksOf(other).size(), 0u);

    XMLSerializer intoSame(1, false);
    // Pasted back into UID_G, the same text keeps the cable, now ending at the fresh copy.
    ASSERT_TRUE(intoSame.pasteSelection(text, group));
    const std::string same = intoSame.idRemap().at("UID_M");
    EXPECT_TRUE(group.hasLink(LinkDescription("UID_G", 0, same, 0)));
}

TEST_F(LayoutSelectionTest, ParameterLinksTravelOnlyInsideASelectedGroup) {
    // Between two selected modules of the shown group: not carried.
    ASSERT_TRUE(ParameterPool::instance().link(tone->getParameter(0), filter->getParameter(0)));
    EXPECT_EQ(copy({SelectedObject::body(tone), SelectedObject::body(filter)}).find("<ParameterLink"),
              std::string::npos);

    // Inside a selected group: carried, and the copies are linked.
    auto inner = std::make_unique<GizmolGroup>(root);
    inner->setId("UID_G");
    LayoutTone& a = place<LayoutTone>(*inner, "UID_GA", "a");
    LayoutFilter& b = place<LayoutFilter>(*inner, "UID_GB", "b");
    ASSERT_TRUE(ParameterPool::instance().link(a.getParameter(0), b.getParameter(1)));
    GizmolGroup* group = inner.get();
    root->addChild(std::move(inner));
    // Only the group is selected; its children and their parameter link come along inside it.
    const std::string text = copy({SelectedObject::body(group)});
    EXPECT_NE(text.find("\t<ParameterLink producerId=\"UID_GA\" producerParamId=\"0\" listenerId=\"UID_GB\" "
                        "listenerParamId=\"1\"/>\n"),
              std::string::npos)
        << text;

    // The pool already holds the top-level link made above, so growth is measured from here.
    const std::size_t linksBefore = ParameterPool::instance().getLinks().size();
    XMLSerializer paster(1, false);
    ASSERT_TRUE(paster.pasteSelection(text, *root));
    // Every id inside the group is remapped: the group and both children have entries.
    auto* pastedGroup = dynamic_cast<GizmolGroup*>(root->getChild(paster.idRemap().at("UID_G")));
    ASSERT_NE(pastedGroup, nullptr);
    EXPECT_EQ(pastedGroup->getParentGroup(), root);
    Gizmol* pastedA = pastedGroup->getChild(paster.idRemap().at("UID_GA"));
    Gizmol* pastedB = pastedGroup->getChild(paster.idRemap().at("UID_GB"));
    ASSERT_NE(pastedA, nullptr);
    ASSERT_NE(pastedB, nullptr);
    ASSERT_EQ(ParameterPool::instance().getLinks().size(), linksBefore + 1);
    // The newest pool link is read from the back; it joins the copies' parameters 0 and 1, not the
    // originals.
    const ParameterLink& made = ParameterPool::instance().getLinks().back();
    EXPECT_EQ(made.source, pastedA->getParameter(0));
    EXPECT_EQ(made.target, pastedB->getParameter(1));
}

// Each text must fail to paste, leave the two fixture modules as the only children and raise
// exactly one error message with the fixed prefix.
TEST_F(LayoutSelectionTest, TextsThatAreNoSelectionAddNothing) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The entity case declares an external entity; it fails with the same parse error instead of
    // being expanded.
    const Case cases[] = {
        {"not XML", "just some words"},
        {"cut short", "<GizmolSelection><Gizmol id=\"UID_X\" type=\"test.Tone\">"},
        {"a layout", "<BoardLayout><GizmolGroup id=\"UID_X\"/></BoardLayout>"},
        {"an outside entity", "<!DOCTYPE GizmolSelection [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                              "<GizmolSelection>&e;</GizmolSelection>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that each case's single message is counted alone.
        environment.notifier.messages.clear();
        XMLSerializer paster(1, false);
        EXPECT_FALSE(paster.pasteSelection(c.text, *root));
        EXPECT_EQ(root->getChildCount(), 2u);
        ASSERT_EQ(environment.notifier.messages.size(), 1u);
        EXPECT_EQ(environment.notifier.messages[0].title, "Error");
        EXPECT_EQ(environment.notifier.messages[0].text.rfind("Unable to parse clipboard selection \n", 0), 0u);
    }
}

TEST_F(LayoutSelectionTest, DtdNamedByASelectionIsNeverLoaded) {
    // Not even the program's own: a selection is read as it stands.
    XMLSerializer paster(1, false);
    // The DOCTYPE names an external DTD; the paste still succeeds from the text alone, and the
    // module is found under its written id.
    EXPECT_TRUE(paster.pasteSelection("<!DOCTYPE GizmolSelection SYSTEM \"http://example.invalid/x.dtd\">"
                                      "<GizmolSelection><Gizmol id=\"UID_N\" type=\"test.Tone\"/></GizmolSelection>",
                                      *root));
    EXPECT_NE(root->getChild("UID_N"), nullptr);
}

TEST_F(LayoutSelectionTest, ElementsWithoutTheirAttributesAreSkippedAndTheRestIsPasted) {
    // Every element but UID_OK and the second Link lacks an attribute it needs or holds a value
    // that is not a number; SyncLink and Unknown are passed over.
    const std::string text =
        "<GizmolSelection>\n"
        "\t<Gizmol id=\"UID_X1\"/>\n"                                   // no type
        "\t<Gizmol type=\"test.Tone\"/>\n"                               // no id
        "\t<GizmolGroup displayName=\"no id\"/>\n"
        "\t<PolyphonyAdapter id=\"UID_P\"><Gizmol id=\"UID_PV\" type=\"test.Tone\"/></PolyphonyAdapter>\n"
        "\t<PolyphonyAdapter polyphony=\"two\"><Gizmol id=\"UID_PW\" type=\"test.Tone\"/></PolyphonyAdapter>\n"
        "\t<Gizmol id=\"UID_OK\" type=\"test.Filter\"><Geometry x=\"1\"/><Parameter>5</Parameter>"
        "<CustomData>x</CustomData><Gui hidden=\"false\"/><ChannelConfig numSampleIn=\"3\"/></Gizmol>\n"
        "\t<Link producerId=\"UID_A\" producerChannel=\"0\" listenerId=\"UID_OK\"/>\n"
        "\t<Link producerId=\"UID_A\" producerChannel=\"0\" listenerId=\"UID_OK\" listenerChannel=\"0\"/>\n"
        "\t<ParameterLink producerId=\"UID_A\" listenerId=\"UID_OK\"/>\n"
        "\t<ParameterLink producerId=\"UID_A\" producerParamId=\"zero\" listenerId=\"UID_OK\" listenerParamId=\"0\"/>\n"
        "\t<SyncLink source=\"UID_A\" destination=\"UID_OK\"/>\n"
        "\t<Unknown/>\n"
        "</GizmolSelection>\n";
    // Paste count 0 leaves names as written.
    XMLSerializer paster(0, false);
    ASSERT_TRUE(paster.pasteSelection(text, *root));
    // Only UID_OK joins the two fixture modules.
    ASSERT_EQ(root->getChildCount(), 3u);
    Gizmol* pasted = root->getChild("UID_OK");
    ASSERT_NE(pasted, nullptr);
    // The Geometry element gives only x, and no geometry is kept from it.
    EXPECT_TRUE(pasted->getGeometries().empty());
    // Only the complete Link reaches the module's input 0.
    EXPECT_EQ(pasted->getInputLinkCount(0), 1);
    EXPECT_TRUE(ParameterPool::instance().getLinks().empty());
}

TEST_F(LayoutSelectionTest, EmptySelectionPastesNothingAndSucceeds) {
    // One paster serves both forms of the empty element; neither adds a child or a message.
    XMLSerializer paster(1, false);
    EXPECT_TRUE(paster.pasteSelection("<GizmolSelection/>", *root));
    EXPECT_TRUE(paster.pasteSelection("<GizmolSelection></GizmolSelection>", *root));
    EXPECT_EQ(root->getChildCount(), 2u);
    EXPECT_TRUE(environment.notifier.messages.empty());
}

TEST_F(LayoutSelectionTest, CutModulesPastedBackKeepTheirIdsAndNames) {
    // Non-ASCII UTF-8 text in both custom data and name, to follow through the clipboard and back.
    tone->setCustomData("state", "\xC3\xA9t\xC3\xA9 \xE2\x98\xBA");
    tone->setName("Tone \xE2\x98\xBA");
    const std::string text = copy({SelectedObject::body(tone),
                                   SelectedObject::cable(LinkDescription("UID_A", 0, "UID_B", 0))});
    // The clipboard text is ISO-8859-1: Latin-1 bytes, references beyond.
    EXPECT_NE(text.find("\xE9t\xE9 &#x263A;"), std::string::npos) << text;
    // The cut takes the module's links first and then the module, so both must come back from the
    // text.
    root->removeLinksOf("UID_A");
    root->removeChild("UID_A");  // the cut: the module is gone
    tone = nullptr;

    // An undo paster keeps the written ids, so the remap stays empty and the module returns as
    // UID_A.
    XMLSerializer undo(1, true);
    ASSERT_TRUE(undo.pasteSelection(text, *root));
    EXPECT_TRUE(undo.idRemap().empty());
    auto* back = dynamic_cast<LayoutTone*>(root->getChild("UID_A"));
    ASSERT_NE(back, nullptr);
    // Name and restored state come back as the same UTF-8 bytes that went out.
    EXPECT_EQ(back->getName(), "Tone \xE2\x98\xBA");
    EXPECT_EQ(back->restoredState, "\xC3\xA9t\xC3\xA9 \xE2\x98\xBA");
    // UID_B is still in the root, so the cable finds both ends again.
    EXPECT_TRUE(root->hasLink(LinkDescription("UID_A", 0, "UID_B", 0)));
}

TEST_F(LayoutSelectionTest, SelectionTextIsReadAsLatinOne) {
    XMLSerializer paster(0, false);
    // The byte \xE9 in the attribute is one Latin-1 character, stored in the name as its two-byte
    // UTF-8 form.
    ASSERT_TRUE(paster.pasteSelection("<GizmolSelection><Gizmol id=\"UID_L\" type=\"test.Tone\" "
                                      "displayName=\"caf\xE9\"/></GizmolSelection>",
                                      *root));
    ASSERT_NE(root->getChild("UID_L"), nullptr);
    EXPECT_EQ(root->getChild("UID_L")->getName(), "caf\xC3\xA9");
}

TEST_F(LayoutSelectionTest, VoiceClonedThroughASelectionGetsFreshIdsThroughout) {
    // What the polyphony adapter does to add a voice.
    GizmolGroup voice;
    voice.setId("UID_V");
    ASSERT_TRUE(voice.setChannelCounts(0, 2, 1, 0, 0, 0, 0, 0));
    LayoutTone& a = place<LayoutTone>(voice, "UID_V1", "a");
    LayoutFilter& b = place<LayoutFilter>(voice, "UID_V2", "b");
    ASSERT_TRUE(voice.addLink(LinkDescription("UID_V1", 0, "UID_V2", 0)));
    // The group's own id UID_V is the listener end of UID_V2's output.
    ASSERT_TRUE(voice.addLink(LinkDescription("UID_V2", 0, "UID_V", 0)));
    ASSERT_TRUE(ParameterPool::instance().link(a.getParameter(0), b.getParameter(0)));
    // Exposes b's parameter 1 as the voice's parameter 0; the clone must point its copy at the
    // cloned b.
    ASSERT_TRUE(voice.addVirtualParameter(std::make_unique<VirtualParameter>(&voice, 0, b.getParameter(1))));

    XMLSerializer writer(0, false);
    // Writes the whole group as a selection, the form the paste below reads.
    const std::string text = writer.groupSelectionText(voice);
    GizmolGroup temporary;
    // The inactive holder receives the clone, which is taken out again at the end.
    temporary.setActive(false);
    XMLSerializer paster(0, false);
    // Stdout is captured to find the message printed for dropped links.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(paster.pasteSelection(text, temporary));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(temporary.getChildCount(), 1u);
    EXPECT_TRUE(temporary.getLinks().empty());  // the selection-level links find no ends here
    EXPECT_NE(out.find("dropped"), std::string::npos);

    auto* clone = dynamic_cast<GizmolGroup*>(temporary.getChild(temporary.getChildIds().at(0)));
    ASSERT_NE(clone, nullptr);
    // Three entries: the group itself and its two modules.
    EXPECT_EQ(paster.idRemap().size(), 3u);
    const std::string v1 = paster.idRemap().at("UID_V1");
    const std::string v2 = paster.idRemap().at("UID_V2");
    EXPECT_EQ(clone->getName(), voice.getName());  // copy number 0: names stay
    EXPECT_TRUE(clone->hasLink(LinkDescription(v1, 0, v2, 0)));
    // The link into the group's own id follows the group to its new id.
    EXPECT_TRUE(clone->hasLink(LinkDescription(v2, 0, clone->getId(), 0)));
    auto* exported = dynamic_cast<VirtualParameter*>(clone->getParameter(0));
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->getTarget(), clone->getChild(v2)->getParameter(1));
    // As before, the newest pool link is at the back; it joins the cloned modules, not a and b.
    const ParameterLink& made = ParameterPool::instance().getLinks().back();
    EXPECT_EQ(made.source, clone->getChild(v1)->getParameter(0));
    EXPECT_EQ(made.target, clone->getChild(v2)->getParameter(0));

    // removeChild hands ownership back, so the clone is destroyed with taken rather than with
    // temporary.
    std::unique_ptr<Gizmol> taken = temporary.removeChild(clone->getId());
    EXPECT_NE(taken, nullptr);
}

TEST_F(LayoutSelectionTest, PolyphonyAdapterIsPastedWithItsVoiceAndSettings) {
    auto voice = std::make_unique<GizmolGroup>();
    voice->setId("UID_V");
    place<LayoutTone>(*voice, "UID_V1", "a");
    // The count 3 reappears as polyphony in the text and as the pasted voice count.
    auto adapter = std::make_unique<LayoutPolyAdapter>(std::move(voice), 3);
    adapter->setId("UID_P");
    adapter->setName("Voices");
    // Written below as noteProtection 0, stealingPriority 2 and retrigger true.
    adapter->setPolyphonySettings({0, 2, true});
    Gizmol* placed = root->addChild(std::move(adapter));

    const std::string text = copy({SelectedObject::body(placed)});
    EXPECT_NE(text.find("<PolyphonyAdapter id=\"UID_P\" displayName=\"Voices\" polyphony=\"3\" noteProtection=\"0\" "
                        "stealingPriority=\"2\" retrigger=\"true\" processingMode=\"process\">"),
              std::string::npos)
        << text;
    // Paste count 4 gives the name suffix (4).
    XMLSerializer paster(4, false);
    ASSERT_TRUE(paster.pasteSelection(text, *root));
    auto* pasted = dynamic_cast<LayoutPolyAdapter*>(root->getChild(paster.idRemap().at("UID_P")));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->getVoiceCount(), 3u);
    EXPECT_EQ(pasted->getPolyphonySettings().stealingPriority, 2);
    EXPECT_EQ(pasted->getName(), "Voices (4)");
    ASSERT_NE(pasted->getVoiceZero(), nullptr);
    // The voice inside the copy gets an id of its own too.
    EXPECT_NE(pasted->getVoiceZero()->getId(), "UID_V");
}

}  // namespace
}  // namespace sarnox
