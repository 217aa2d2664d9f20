// Tests of the polyphony adapter in layout texts: written around voice 0 with its settings, read back with its clones.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/StaticDSP.h"
#include "factory/SelectedObject.h"
#include "platform/AppConfig.h"
#include "factory/XMLSerializer.h"
#include "factory/XmlPlatform.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "PolyphonyTestFixtures.h"

namespace sarnox {
namespace {

using test::makeVoiceGroup;
using test::probeOf;
using test::RecordingNotifier;
using test::VoiceProbe;

// Each test starts from the same engine settings and with the adapter installed as a layout maker.
// Fields are built in declaration order, so the XML platform scope and the recording notifier
// exist before the layout and outlive it.
class PolyphonicGizmolLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reinitialised in every SetUp so no test inherits engine settings that an earlier test
        // left behind.
        StaticDSP::reinitializeForTests(44100, 64, 512, 2);
        PolyphonicGizmol::installAsLayoutMaker();
    }

    // An adapter with three clones and settings other than the defaults, in the layout's root group.
    PolyphonicGizmol& placeAdapter() {
        // The raw pointer is taken before create() can move the group away, so the tests can still
        // reach voice 0 once the adapter owns it.
        std::unique_ptr<Gizmol> voice = makeVoiceGroup();
        voiceZero_ = static_cast<GizmolGroup*>(voice.get());
        // Three clones plus voice 0 make four voices, which is why the paste test expects four
        // table records while the written polyphony stays 3.
        std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, 3);
        EXPECT_NE(made, nullptr);
        EXPECT_TRUE(made->init());
        made->setNoteProtection(NoteProtection::None);
        made->setStealingPriority(StealingPriority::Newest);
        made->setRetrigger(true);
        made->setProcessingMode(ProcessingMode::Mute);
        // Level 12 on voice 0's parameter 0, announced after setting, so every clone carries 12
        // before the adapter is written or copied.
        made->setParameterFloat(0, 12.0f);
        made->notifyParameterChanged(0);
        // addChild returns the base pointer, and the cast back holds because the child just added
        // is the adapter itself.
        auto* adapter = static_cast<PolyphonicGizmol*>(layout_.getRootGroup()->addChild(std::move(made)));
        adapter->setParentGroup(layout_.getRootGroup());
        return *adapter;
    }

    // Returns the one adapter among the group's children other than the id given, or null when
    // there is none. A second match fails the test. The paste tests pass the original's id because
    // original and copy share the root. The load test passes an empty id because the loaded layout
    // has only one adapter.
    static PolyphonicGizmol* onlyAdapterIn(GizmolGroup& group, const std::string& except) {
        PolyphonicGizmol* found = nullptr;
        for (const std::string& id : group.getChildIds()) {
            if (id == except) continue;
            if (auto* adapter = dynamic_cast<PolyphonicGizmol*>(group.getChild(id))) {
                EXPECT_EQ(found, nullptr);
                found = adapter;
            }
        }
        return found;
    }

    XmlPlatformScope xml_;
    RecordingNotifier notifier_;
    BoardLayout layout_;
    GizmolGroup* voiceZero_ = nullptr;
};

TEST_F(PolyphonicGizmolLayoutTest, TheAdapterIsWrittenAroundVoiceZeroWithItsSettings) {
    PolyphonicGizmol& adapter = placeAdapter();
    // The whole layout as text. The checks below search this text for the adapter's opening
    // element and for the voice ids.
    const std::string text = XMLSerializer(0, true).layoutText(layout_);
    // Attribute order and values are matched exactly, so any change in how a setting is written,
    // or in its order, breaks this test.
    const std::string start = "<PolyphonyAdapter id=\"" + adapter.getId() +
                              "\" displayName=\"Voice\" polyphony=\"3\" noteProtection=\"0\" stealingPriority=\"4\" "
                              "retrigger=\"true\" processingMode=\"mute\">";
    EXPECT_NE(text.find(start), std::string::npos) << text;
    // Only voice 0 is written.
    EXPECT_NE(text.find("id=\"" + voiceZero_->getId() + "\""), std::string::npos);
    // Starts at 1 because index 0 is voice 0, which must appear. No clone id may occur anywhere in
    // the text.
    for (std::size_t i = 1; i < adapter.getVoices().size(); ++i)
        EXPECT_EQ(text.find(adapter.getVoices()[i]->getId()), std::string::npos) << i;
}

TEST_F(PolyphonicGizmolLayoutTest, APastedAdapterRebuildsItsClonesAndKeepsItsSettings) {
    PolyphonicGizmol& adapter = placeAdapter();
    // Only the adapter is selected. Pasting into the same root leaves the original in place beside
    // the copy.
    const std::string text = XMLSerializer(1, true).selectionText({SelectedObject::body(&adapter)});
    GizmolGroup& root = *layout_.getRootGroup();
    ASSERT_TRUE(XMLSerializer(1, false).pasteSelection(text, root));

    PolyphonicGizmol* copy = onlyAdapterIn(root, adapter.getId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getVoiceCount(), 3u);
    EXPECT_EQ(copy->getNoteProtection(), NoteProtection::None);
    EXPECT_EQ(copy->getStealingPriority(), StealingPriority::Newest);
    EXPECT_TRUE(copy->getRetrigger());
    EXPECT_EQ(copy->getProcessingMode(), ProcessingMode::Mute);
    ASSERT_NE(copy->getVoiceTable(), nullptr);  // initialised
    EXPECT_EQ(copy->getVoiceTable()->recordCount(), 4);
    for (Gizmol* voice : copy->getVoices()) {
        EXPECT_NE(voice, nullptr);
        // Level 12 was set on the original's voice 0 before copying, so every rebuilt clone of the
        // copy must carry it too.
        EXPECT_EQ(probeOf(*voice).level(), 12.0f);
    }
    // The copy's clones follow the copy's voice 0, not the original's.
    copy->setParameterFloat(0, 30.0f);
    copy->notifyParameterChanged(0);
    for (Gizmol* voice : copy->getVoices()) EXPECT_EQ(probeOf(*voice).level(), 30.0f);
    for (Gizmol* voice : adapter.getVoices()) EXPECT_EQ(probeOf(*voice).level(), 12.0f);
    // A paste that silently dropped part of the adapter could still pass the checks above, so any
    // error box fails the test.
    for (const RecordingNotifier::Message& message : notifier_.messages)
        EXPECT_NE(message.kind, MessageKind::Error) << message.text;
}

// A voice group holding a second probe whose level drives the played probe's
// release through a parameter link inside the group.
std::unique_ptr<GizmolGroup> makeVoiceGroupWithInnerLink() {
    std::unique_ptr<GizmolGroup> group = makeVoiceGroup();
    // The played probe is looked up while the group still holds only it, before the driver is
    // added.
    VoiceProbe& played = probeOf(*group);
    auto driver = std::make_unique<VoiceProbe>();
    EXPECT_TRUE(driver->init());
    Gizmol* driverInGroup = group->addChild(std::move(driver));
    // The group is registered with the pool before the link is asked for, and the link must
    // succeed.
    ParameterPool::instance().addGroup(*group);
    EXPECT_TRUE(ParameterPool::instance().link(driverInGroup->getParameter(0), played.getParameter(1),
                                               ParameterPool::Quiet::Yes));
    return group;
}

// In every voice the driver's level is linked to its own played probe's release, once.
void expectInnerLinkInEveryVoice(const PolyphonicGizmol& adapter) {
    // For each voice, the links of both children are gathered and those whose target is parameter
    // 1 are counted. Exactly one may exist, and both of its ends must be children of this voice
    // and must differ. A clone linked back into voice 0 or into another clone, or a link
    // duplicated by cloning, fails.
    for (Gizmol* voice : adapter.getVoices()) {
        auto& group = static_cast<GizmolGroup&>(*voice);
        // The played probe and its driver, and nothing else.
        ASSERT_EQ(group.getChildCount(), 2u);
        std::vector<ParameterLink> links;
        for (const std::string& id : group.getChildIds()) group.getChild(id)->ParameterSource::getLinks(links);
        int releaseLinks = 0;
        for (const ParameterLink& link : links) {
            if (link.target->getId() != 1) continue;
            ++releaseLinks;
            // getChild looks only in this voice's group, so an owner from another voice gives null
            // here.
            EXPECT_TRUE(group.getChild(static_cast<Gizmol*>(link.source->getOwner())->getId()) != nullptr);
            EXPECT_TRUE(group.getChild(static_cast<Gizmol*>(link.target->getOwner())->getId()) != nullptr);
            EXPECT_NE(link.source->getOwner(), link.target->getOwner());
        }
        EXPECT_EQ(releaseLinks, 1) << voice->getId();
    }
}

// The check runs straight after create(), without init(), so the inner links must already be
// present in the clones when they are made.
TEST_F(PolyphonicGizmolLayoutTest, ParameterLinksInsideVoiceZeroReachEveryClone) {
    std::unique_ptr<Gizmol> voice = makeVoiceGroupWithInnerLink();
    std::unique_ptr<PolyphonicGizmol> adapter = PolyphonicGizmol::create(voice, 2);
    ASSERT_NE(adapter, nullptr);
    expectInnerLinkInEveryVoice(*adapter);
}

TEST_F(PolyphonicGizmolLayoutTest, APastedAdapterKeepsTheParameterLinksInsideItsVoices) {
    std::unique_ptr<Gizmol> voice = makeVoiceGroupWithInnerLink();
    std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, 2);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->init());
    Gizmol* adapter = layout_.getRootGroup()->addChild(std::move(made));
    const std::string text = XMLSerializer(1, true).selectionText({SelectedObject::body(adapter)});
    ASSERT_TRUE(XMLSerializer(1, false).pasteSelection(text, *layout_.getRootGroup()));

    PolyphonicGizmol* copy = onlyAdapterIn(*layout_.getRootGroup(), adapter->getId());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getVoiceCount(), 2u);
    expectInnerLinkInEveryVoice(*copy);
}

TEST_F(PolyphonicGizmolLayoutTest, AfterALoadTheClonesHaveTheParameterLinksReadAfterThem) {
    // A base directory of its own, holding the layout DTD.
    test::TempDir config;
    test::TempDir base;
    test::TempDir folder;
    std::filesystem::create_directory(base.path() / "layouts");
    std::filesystem::copy_file(std::filesystem::path(GIZMOL_DATA_DIR) / "layouts" / "Gizmol.dtd",
                               base.path() / "layouts" / "Gizmol.dtd");
    AppConfig::useFolderForTests(config.path().string());
    // The app configuration is pointed at the temporary folder before base_dir is written, so the
    // test's base directory does not reach the real settings.
    AppConfig::instance().writeString("/base_dir", base.path().string());

    std::unique_ptr<Gizmol> voice = makeVoiceGroupWithInnerLink();
    std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, 2);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->init());
    layout_.getRootGroup()->addChild(std::move(made));
    const std::string file = folder.file("voices.gizmol");
    XMLSerializer(0, true).save(layout_, file);

    std::unique_ptr<BoardLayout> loaded = XMLSerializer(0, false).load(file);
    ASSERT_NE(loaded, nullptr);
    // An empty id, because the loaded layout holds no original to skip.
    PolyphonicGizmol* adapter = onlyAdapterIn(*loaded->getRootGroup(), std::string());
    ASSERT_NE(adapter, nullptr);
    ASSERT_EQ(adapter->getVoiceCount(), 2u);

    // The links inside voice 0 are read after the adapter made its clones;
    // once the whole layout is read the clones are made again with them.
    expectInnerLinkInEveryVoice(*adapter);
    const std::vector<Gizmol*> clones = adapter->getVoices();
    // A second layoutLoaded() must keep the same clone pointers. Comparing the pointer vectors
    // shows that no clone was rebuilt.
    loaded->getRootGroup()->layoutLoaded();  // nothing differs any more: the clones stay
    EXPECT_EQ(adapter->getVoices(), clones);
    for (const RecordingNotifier::Message& message : notifier_.messages) {
        // The groups library may tell what it found in the new base directory; nothing went wrong.
        if (message.kind == MessageKind::Error) ADD_FAILURE() << message.title << ": " << message.text;
    }
    // Points the configuration away from the temporary folder, which is removed when this test
    // ends.
    AppConfig::useFolderForTests(std::string());
}

}  // namespace
}  // namespace sarnox
