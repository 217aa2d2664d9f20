// The layout document: default layout, open, refusal of group files, save semantics and the order of tear-down.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/cmdproc.h>

#include "app/GizmolDocument.h"
#include "patchbay/PatchbayView.h"
#include "engine/DeviceManager.h"
#include "engine/GizmolGroup.h"
#include "factory/CatalogRecord.h"
#include "factory/Factory.h"
#include "factory/GizmolFactory.h"
#include "factory/InstantiationException.h"
#include "ShellFixture.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {
namespace {

/// Records what the document asks of the patchbay, and whether processing
/// had stopped by then.
class RecordingPatchbay : public PatchbayView {
public:
    // Each call is logged in order, together with whether processing was running at that moment. A
    // test can then check that the document cleared the view only after processing had stopped.
    // Tests also call this themselves to seed the shown group, so they clear the logs before the
    // step under test.
    void setGroup(GizmolGroup* group) override {
        shown = group;
        calls.push_back(group);
        processingWhenCalled.push_back(DeviceManager::instance().running());
    }
    GizmolGroup* shownGroup() const override { return shown; }
    void refreshView() override {}

    // The last group handed to setGroup, returned by shownGroup; starts as nullptr.
    GizmolGroup* shown = nullptr;
    // One entry per setGroup call in call order; a nullptr entry is the patchbay being told to let
    // go of its group.
    std::vector<GizmolGroup*> calls;
    std::vector<bool> processingWhenCalled;
};

/// An undoable command that only exists.
class NothingCommand : public wxCommand {
public:
    // Constructed as undoable, so Submit keeps it in the processor's history and a test can see
    // whether that history was cleared or left alone.
    NothingCommand() : wxCommand(true, "Nothing") {}
    bool Do() override { return true; }
    bool Undo() override { return true; }
};

/// A factory of one type that refuses a second module while one lives, as
/// audio device modules do.
class OneAtATime : public GizmolFactory {
public:
    // Exactly one type is offered; create answers any other id with nullptr.
    std::vector<CatalogRecord> catalog() override { return {CatalogRecord("test.Single", "Single", "Test\tSingle")}; }
    std::unique_ptr<Gizmol> create(const std::string& typeId) override {
        if (typeId != "test.Single") return nullptr;
        // While any Counted exists the factory throws. So a layout holding test.Single can only be
        // read once every earlier instance has been destroyed.
        if (live_ > 0) throw InstantiationException("Only one of these at the same time");
        return std::make_unique<Counted>(live_);
    }
    void release() override {}

private:
    class Counted : public ProbeGizmol {
    public:
        // The module keeps a reference to the factory's counter: construction raises it and the
        // destructor lowers it. The counter is exactly the number of live modules.
        explicit Counted(int& live) : ProbeGizmol(sampleCounts(0, 1)), live_(live) {
            setType("test.Single");
            ++live_;
        }
        ~Counted() override { --live_; }

    private:
        int& live_;
    };
    int live_ = 0;
};

// Reads the whole file as raw bytes, so the text can be edited and written back unchanged apart
// from the edit.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using GizmolDocumentTest = ShellFixture;

// The demo is copied to the base directory's default layout before the document is constructed, so
// the constructor loads it. It still counts as unnamed and unmodified, with the demo's 6 children.
TEST_F(GizmolDocumentTest, DefaultLayoutOfTheBaseDirectoryOpensUnnamedAndUnmodified) {
    std::filesystem::copy_file(demo(), base() + "/layouts/default.gizmol");
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    EXPECT_EQ(document.getFileName(), "");
    ASSERT_NE(document.getRootGroup(), nullptr);
    EXPECT_EQ(document.getRootGroup()->getChildCount(), 6u);
    EXPECT_FALSE(document.isModified());
}

// Without a default layout the root group still exists, empty, and the notifier gets no message.
TEST_F(GizmolDocumentTest, WithoutDefaultLayoutTheDocumentStartsEmptyAndSilent) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_NE(document.getRootGroup(), nullptr);
    EXPECT_EQ(document.getRootGroup()->getChildCount(), 0u);
    EXPECT_TRUE(notifier().messages.empty());
}

// Setup gives the open layout a name, a modified flag, one undo entry and a shown group. Messages
// and patchbay calls are then cleared, so the checks below see only what the refused open did.
TEST_F(GizmolDocumentTest, GroupFileIsRefusedWithItsBoxAndTheOpenLayoutStaysAsItWas) {
    wxCommandProcessor commands;
    RecordingPatchbay patchbay;
    GizmolDocument document(&commands, &patchbay);
    ASSERT_TRUE(document.openLayout(demo(), true));
    GizmolGroup* before = document.getRootGroup();
    patchbay.setGroup(before);
    document.getRootGroup()->setModified(true);
    commands.Submit(new NothingCommand);
    notifier().messages.clear();
    patchbay.calls.clear();

    // Refusing the group file must leave everything alone: same root pointer, 6 children, name,
    // modified flag, one undo command, and no patchbay call.
    EXPECT_FALSE(document.openLayout(writeFile("group.ggrp", groupFileText()), true));
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].title, "Error");
    EXPECT_EQ(notifier().messages[0].text,
              "Cannot open a group as main layout\nPlease add it as a regular gizmol from the palette");
    EXPECT_EQ(document.getRootGroup(), before);
    EXPECT_EQ(document.getRootGroup()->getChildCount(), 6u);
    EXPECT_EQ(document.getFileName(), demo());
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(commands.GetCommands().GetCount(), 1u);
    EXPECT_TRUE(patchbay.calls.empty()) << "the patchbay kept showing the layout";
}

TEST_F(GizmolDocumentTest, ModulesTheOpenLayoutRefusesBesideItsOwnComeBackOnceItIsGone) {
    // A module that refuses a second one beside it, as an audio device does.
    Factory::instance().registerFactory(std::make_unique<OneAtATime>());
    std::string text = readText(demo());
    // Only the first Constant in the demo is retyped. The layout then holds exactly one OneAtATime
    // module among its 6 children.
    const std::string constant = "type=\"com.sarnox.Constant\"";
    text.replace(text.find(constant), constant.size(), "type=\"test.Single\"");
    const std::string path = writeFile("single.gizmol", text);

    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(path, true));
    // This second open succeeds without a message only if the first layout's module was destroyed
    // before the new one was created. Otherwise create throws.
    ASSERT_TRUE(document.openLayout(path, true));
    EXPECT_TRUE(notifier().messages.empty()) << "no refusal: the first layout was gone when the second was read";
    EXPECT_EQ(document.getRootGroup()->getChildCount(), 6u);
    bool made = false;
    // At least one child has to be a ProbeGizmol, that is, a real Counted module.
    for (const std::string& id : document.getRootGroup()->getChildIds())
        if (dynamic_cast<ProbeGizmol*>(document.getRootGroup()->getChild(id))) made = true;
    EXPECT_TRUE(made) << "the module itself, not a stand-in for a refused one";
}

TEST_F(GizmolDocumentTest, UnreadableFileIsReportedAndNeverFatal) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    // Truncated XML: the open fails with a message, the document stays unnamed and a root group is
    // kept.
    EXPECT_FALSE(document.openLayout(writeFile("broken.gizmol", "<BoardLayout><GizmolGroup"), true));
    EXPECT_FALSE(notifier().messages.empty());
    EXPECT_EQ(document.getFileName(), "");
    ASSERT_NE(document.getRootGroup(), nullptr);
}

TEST_F(GizmolDocumentTest, SaveNamesTheDocumentClearsModifiedAndReadsBackTheSameModules) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(demo(), false));
    // Marked modified so the test can tell that saving clears the flag.
    document.getRootGroup()->setModified(true);

    const std::string saved = file("saved.gizmol");
    EXPECT_TRUE(document.saveLayout(saved, true));
    EXPECT_EQ(document.getFileName(), saved);
    EXPECT_FALSE(document.isModified());

    // A second document reading the saved file back proves the save wrote all 6 modules.
    GizmolDocument other(&commands);
    ASSERT_TRUE(other.openLayout(saved, true));
    EXPECT_EQ(other.getRootGroup()->getChildCount(), 6u);
}

TEST_F(GizmolDocumentTest, FailedSaveIsNotReportedAsSavedAndKeepsNameAndModified) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(demo(), true));
    document.getRootGroup()->setModified(true);
    // A regular file takes the place of the folder, so the save below cannot create its file.
    writeFile("plain-file", "x");

    // A folder that cannot be written into (a regular file stands where the folder should be).
    EXPECT_FALSE(document.saveLayout(file("plain-file") + "/layout.gizmol", true));
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(document.getFileName(), demo());
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_NE(notifier().messages[0].text.find("layout.gizmol"), std::string::npos);
}

TEST_F(GizmolDocumentTest, ReplacingTheLayoutStopsProcessingDetachesThePatchbayAndClearsUndoFirst) {
    wxCommandProcessor commands;
    RecordingPatchbay patchbay;
    GizmolDocument document(&commands, &patchbay);
    ASSERT_TRUE(document.openLayout(demo(), true));
    patchbay.setGroup(document.getRootGroup());
    // Processing is started and one command is submitted before the logs are cleared. The
    // assertions below then see only what newLayout did.
    ASSERT_TRUE(DeviceManager::instance().start());
    commands.Submit(new NothingCommand);
    patchbay.calls.clear();
    patchbay.processingWhenCalled.clear();

    document.newLayout();
    // The patchbay let go of the old root (no block running) before it was deleted, then got the new one.
    ASSERT_EQ(patchbay.calls.size(), 2u);
    // First call: nullptr, made while processing was already stopped. Second call: the new root.
    EXPECT_EQ(patchbay.calls[0], nullptr);
    EXPECT_FALSE(patchbay.processingWhenCalled[0]);
    EXPECT_EQ(patchbay.calls[1], document.getRootGroup());
    EXPECT_TRUE(commands.GetCommands().empty());
    EXPECT_EQ(document.getFileName(), "");

    // Open after New: the patchbay is detached again, nothing is deleted twice.
    ASSERT_TRUE(document.openLayout(demo(), true));
    // After New then Open, the third call is again a detach with nullptr.
    EXPECT_EQ(patchbay.calls[2], nullptr);
    document.newLayout();
    EXPECT_EQ(patchbay.shown, document.getRootGroup());
}

TEST_F(GizmolDocumentTest, StopHookRunsBeforeTheLayoutIsDeleted) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(demo(), true));
    std::size_t childrenSeen = 0;
    // The hook records the old root's child count when it runs. Seeing 6 shows it ran before that
    // root was deleted.
    document.setStopProcessing([&] { childrenSeen = document.getRootGroup()->getChildCount(); });
    document.newLayout();
    EXPECT_EQ(childrenSeen, 6u);
}

}  // namespace
}  // namespace sarnox::test
