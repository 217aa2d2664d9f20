// The shell's layout and group file dialog, asked through the installed FileDialogs.
#include <string>
#include <vector>

#include "app/GizmolApp.h"
#include "platform/AppConfig.h"
#include "platform/FileDialogs.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

/// Answers from a script (an empty answer cancels) and records each question.
class ScriptedDialogs : public FileDialogs {
public:
    // One record per question the shell asked, in call order. The first test compares each record
    // with the kind, folder, name and filter expected for its call.
    struct Asked {
        FileDialogKind kind;
        std::string message, folder, name, wildcard;
    };

    // Installs this object as the process-wide dialogs and keeps what install returned. The
    // destructor puts that back, so the second test finds installed() null once the scope ends.
    ScriptedDialogs() : previous_(FileDialogs::install(this)) {}
    ~ScriptedDialogs() override { FileDialogs::install(previous_); }

    // A folder question always answers cancelled, since these tests only ask for files.
    bool chooseFolder(const std::string&, const std::string&, std::string&) override { return false; }
    bool chooseFiles(FileDialogKind kind, const std::string& message, const std::string& folder,
                     const std::string& wildcard, std::vector<std::string>& paths) override {
        // Routes the unnamed form through the named one with an empty name, so that every file
        // question lands in asked.
        return chooseFilesNamed(kind, message, folder, std::string(), wildcard, paths);
    }
    bool chooseFilesNamed(FileDialogKind kind, const std::string& message, const std::string& folder,
                          const std::string& name, const std::string& wildcard,
                          std::vector<std::string>& paths) override {
        // Records before answering, so a cancelled question is counted too; the second test
        // expects one entry with no answers queued.
        asked.push_back({kind, message, folder, name, wildcard});
        // Answers are used front to back: with the three queued below, the third call gets
        // "/elsewhere/drums.ggrp". An exhausted list or an empty answer returns false and leaves
        // paths as it was.
        const std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (answer.empty()) return false;
        paths = {answer};
        return true;
    }

    std::vector<std::string> answers;
    std::vector<Asked> asked;

private:
    FileDialogs* previous_;
};

class SelectFileTest : public ShellFixture {
protected:
    /// The shell's own dialog, not the test application's scripted stand-in.
    bool select(FileKind kind, FileMode mode, std::string& path, const std::string& name) {
        // The qualified call skips virtual dispatch. The real GizmolApp::selectFile runs instead
        // of the test application's override.
        return guiApp().GizmolApp::selectFile(kind, mode, path, name);
    }
    // The layout folder the shell stored under "/gizmol_dir". The empty default means nothing is
    // stored.
    std::string remembered() const { return AppConfig::instance().readString("/gizmol_dir", ""); }
};

TEST_F(SelectFileTest, LayoutsAndGroupsAskWithTheirFoldersFiltersAndNamesAndLayoutsRememberTheFolder) {
    ScriptedDialogs dialogs;
    // One answer per select call below, in the same order.
    dialogs.answers = {"/music/sets/live.gizmol", "/music/sets/copy.gizmol", "/elsewhere/drums.ggrp"};
    std::string path;

    ASSERT_TRUE(select(FileKind::Layout, FileMode::Open, path, "New Document"));
    EXPECT_EQ(path, "/music/sets/live.gizmol");
    // Opening a layout stores its parent folder.
    EXPECT_EQ(remembered(), "/music/sets");

    // The save dialog then starts in that remembered folder, as the second expected entry shows.
    ASSERT_TRUE(select(FileKind::Layout, FileMode::Save, path, "Unnamed.gizmol"));
    EXPECT_EQ(path, "/music/sets/copy.gizmol");

    ASSERT_TRUE(select(FileKind::Group, FileMode::Open, path, ""));
    EXPECT_EQ(path, "/elsewhere/drums.ggrp");
    // A group from another folder leaves the stored layout folder unchanged.
    EXPECT_EQ(remembered(), "/music/sets") << "a group's folder is not remembered";

    ASSERT_EQ(dialogs.asked.size(), 3u);
    struct Expected {
        FileDialogKind kind;
        std::string folder, name, wildcard;
    };
    // With nothing remembered, the first open starts in the base directory's layouts folder. Group
    // questions start in its groups folder whatever is remembered.
    const std::vector<Expected> expected = {
        {FileDialogKind::Open, base() + "/layouts", "New Document", "Gizmol files (*.gizmol)|*.gizmol"},
        {FileDialogKind::Save, "/music/sets", "Unnamed.gizmol", "Gizmol files (*.gizmol)|*.gizmol"},
        {FileDialogKind::Open, base() + "/groups", "", "Gizmol groups (*.ggrp)|*.ggrp"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialogs.asked[i].kind, expected[i].kind) << i;
        EXPECT_EQ(dialogs.asked[i].message, "Select a file") << i;
        EXPECT_EQ(dialogs.asked[i].folder, expected[i].folder) << i;
        EXPECT_EQ(dialogs.asked[i].name, expected[i].name) << i;
        EXPECT_EQ(dialogs.asked[i].wildcard, expected[i].wildcard) << i;
    }
}

TEST_F(SelectFileTest, ACancelOrNoDialogsAnswerFalseWithAnEmptyPathAndRememberNothing) {
    // Preset so the test can see that a cancelled select empties it.
    std::string path = "left over";
    {
        ScriptedDialogs dialogs;  // no answers: cancelled
        EXPECT_FALSE(select(FileKind::Layout, FileMode::Save, path, "Unnamed.gizmol"));
        EXPECT_EQ(path, "");
        EXPECT_EQ(dialogs.asked.size(), 1u);
    }
    // Precondition for the no-dialogs case: the destructor restored the earlier install, which was
    // none.
    ASSERT_EQ(FileDialogs::installed(), nullptr);
    path = "left over";
    // With no dialogs installed at all, select still answers false and empties the path.
    EXPECT_FALSE(select(FileKind::Layout, FileMode::Open, path, "New Document"));
    EXPECT_EQ(path, "");
    EXPECT_EQ(remembered(), "");
}

}  // namespace
}  // namespace sarnox::test
