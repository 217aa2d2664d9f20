// The layout document: default layout, open, refusal of group files, save semantics and the order of tear-down.
#include <filesystem>
#include <string>
#include <vector>

#include <wx/cmdproc.h>

#include "app/GizmolDocument.h"
#include "patchbay/PatchbayView.h"
#include "engine/DeviceManager.h"
#include "engine/GizmolGroup.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

/// Records what the document asks of the patchbay, and whether processing
/// had stopped by then.
class RecordingPatchbay : public PatchbayView {
public:
    void setGroup(GizmolGroup* group) override {
        shown = group;
        calls.push_back(group);
        processingWhenCalled.push_back(DeviceManager::instance().running());
    }
    GizmolGroup* shownGroup() const override { return shown; }
    void refreshView() override {}

    GizmolGroup* shown = nullptr;
    std::vector<GizmolGroup*> calls;
    std::vector<bool> processingWhenCalled;
};

/// An undoable command that only exists.
class NothingCommand : public wxCommand {
public:
    NothingCommand() : wxCommand(true, "Nothing") {}
    bool Do() override { return true; }
    bool Undo() override { return true; }
};

using GizmolDocumentTest = ShellFixture;

TEST_F(GizmolDocumentTest, DefaultLayoutOfTheBaseDirectoryOpensUnnamedAndUnmodified) {
    std::filesystem::copy_file(demo(), base() + "/layouts/default.gizmol");
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    EXPECT_EQ(document.getFileName(), "");
    ASSERT_NE(document.getRootGroup(), nullptr);
    EXPECT_EQ(document.getRootGroup()->getChildCount(), 6u);
    EXPECT_FALSE(document.isModified());
}

TEST_F(GizmolDocumentTest, WithoutDefaultLayoutTheDocumentStartsEmptyAndSilent) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_NE(document.getRootGroup(), nullptr);
    EXPECT_EQ(document.getRootGroup()->getChildCount(), 0u);
    EXPECT_TRUE(notifier().messages.empty());
}

TEST_F(GizmolDocumentTest, GroupFileIsRefusedWithItsBoxAndLeavesAnEmptyUnnamedLayout) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(demo(), true));
    notifier().messages.clear();

    EXPECT_FALSE(document.openLayout(writeFile("group.ggrp", groupFileText()), true));
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].title, "Error");
    EXPECT_EQ(notifier().messages[0].text,
              "Cannot open a group as main layout\nPlease add it as a regular gizmol from the palette");
    EXPECT_EQ(document.getFileName(), "");
    EXPECT_EQ(document.getRootGroup()->getChildCount(), 0u);
    EXPECT_TRUE(document.getRootGroup()->getInputChannels().empty());
}

TEST_F(GizmolDocumentTest, UnreadableFileIsReportedAndNeverFatal) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    EXPECT_FALSE(document.openLayout(writeFile("broken.gizmol", "<BoardLayout><GizmolGroup"), true));
    EXPECT_FALSE(notifier().messages.empty());
    EXPECT_EQ(document.getFileName(), "");
    ASSERT_NE(document.getRootGroup(), nullptr);
}

TEST_F(GizmolDocumentTest, SaveNamesTheDocumentClearsModifiedAndReadsBackTheSameModules) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(demo(), false));
    document.getRootGroup()->setModified(true);

    const std::string saved = file("saved.gizmol");
    EXPECT_TRUE(document.saveLayout(saved, true));
    EXPECT_EQ(document.getFileName(), saved);
    EXPECT_FALSE(document.isModified());

    GizmolDocument other(&commands);
    ASSERT_TRUE(other.openLayout(saved, true));
    EXPECT_EQ(other.getRootGroup()->getChildCount(), 6u);
}

TEST_F(GizmolDocumentTest, FailedSaveIsNotReportedAsSavedAndKeepsNameAndModified) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(demo(), true));
    document.getRootGroup()->setModified(true);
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
    ASSERT_TRUE(DeviceManager::instance().start());
    commands.Submit(new NothingCommand);
    patchbay.calls.clear();
    patchbay.processingWhenCalled.clear();

    document.newLayout();
    // The patchbay let go of the old root (no block running) before it was deleted, then got the new one.
    ASSERT_EQ(patchbay.calls.size(), 2u);
    EXPECT_EQ(patchbay.calls[0], nullptr);
    EXPECT_FALSE(patchbay.processingWhenCalled[0]);
    EXPECT_EQ(patchbay.calls[1], document.getRootGroup());
    EXPECT_TRUE(commands.GetCommands().empty());
    EXPECT_EQ(document.getFileName(), "");

    // Open after New: the patchbay is detached again, nothing is deleted twice.
    ASSERT_TRUE(document.openLayout(demo(), true));
    EXPECT_EQ(patchbay.calls[2], nullptr);
    document.newLayout();
    EXPECT_EQ(patchbay.shown, document.getRootGroup());
}

TEST_F(GizmolDocumentTest, StopHookRunsBeforeTheLayoutIsDeleted) {
    wxCommandProcessor commands;
    GizmolDocument document(&commands);
    ASSERT_TRUE(document.openLayout(demo(), true));
    std::size_t childrenSeen = 0;
    document.setStopProcessing([&] { childrenSeen = document.getRootGroup()->getChildCount(); });
    document.newLayout();
    EXPECT_EQ(childrenSeen, 6u);
}

}  // namespace
}  // namespace sarnox::test
