// The help file's place and the box that says what was looked for when no help opens, without a display.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/HelpLauncher.h"
#include "platform/AppConfig.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox::test {
namespace {

namespace fs = std::filesystem;

// Fixture: each test reads and writes a configuration kept in its own temporary directory, with
// base_dir set to a "base" folder there, so the help path derived from base_dir lands inside that
// directory.
class HelpLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration folder is redirected before the first write, so the base_dir key is
        // written into the temporary folder's configuration.
        AppConfig::useFolderForTests((dir_.path() / "config").string());
        AppConfig::instance().writeString("/base_dir", (dir_.path() / "base").string());
    }
    // An empty folder name ends the redirection set up in SetUp, before dir_ and its files are
    // removed.
    void TearDown() override { AppConfig::useFolderForTests(std::string()); }

    TempDir dir_;
};

// Expected rule: with no help_file key, or an empty one, the path is
// <base_dir>/help/SarnoxGizmolHelp.chm; any other value is used exactly as written.
TEST_F(HelpLauncherTest, TheHelpFileIsTheConfiguredOneElseTheBaseDirectorysOwn) {
    const std::string own = (dir_.path() / "base" / "help" / "SarnoxGizmolHelp.chm").string();
    EXPECT_EQ(helpFilePath(), own);
    AppConfig::instance().writeString("/help_file", "");
    EXPECT_EQ(helpFilePath(), own) << "an empty key names no file";
    AppConfig::instance().writeString("/help_file", "/opt/manual.html");
    EXPECT_EQ(helpFilePath(), "/opt/manual.html");
}

TEST_F(HelpLauncherTest, WhenNothingOpensABoxNamesEveryFileLookedForAndWhy) {
    const fs::path cwd = fs::current_path();
    // This file exists, so its case reports that no program opens it, not that it is missing.
    const std::string unknownKind = dir_.file("manual.gizmolhelp");
    std::ofstream(unknownKind) << "help";
    // Each configured .chm is looked for again with the same stem and .html; a configured .html is
    // looked for alone, so Manual.chm yields two lines and Manual.html one.
    const struct {
        std::string configured;
        std::string lines;  // the box's lines naming the files, in order
    } cases[] = {
        {dir_.file("missing/Manual.chm"),
         dir_.file("missing/Manual.chm") + ": not found\n" + dir_.file("missing/Manual.html") + ": not found\n"},
        {dir_.file("missing/Manual.html"), dir_.file("missing/Manual.html") + ": not found\n"},
        // Counted from the working directory and named whole: no name reads as an option.
        {"--option=1 x.chm",
         (cwd / "--option=1 x.chm").string() + ": not found\n" + (cwd / "--option=1 x.html").string() + ": not found\n"},
        {unknownKind, unknownKind + ": no program opens this kind of file\n" + dir_.file("manual.html") + ": not found\n"},
    };
    for (const auto& c : cases) {
        // A fresh notifier for each case, so each case counts only its own box.
        RecordingNotifier notifier;
        EXPECT_EQ(openHelpFile(c.configured), HelpOpening::Nothing) << c.configured;
        ASSERT_EQ(notifier.messages.size(), 1u) << c.configured;
        const RecordingNotifier::Message& box = notifier.messages[0];
        EXPECT_EQ(box.kind, MessageKind::Error);
        EXPECT_EQ(box.title, "Help");
        // The box text is a fixed heading, the case's lines in order, then a pointer to the
        // help_file key in the redirected configuration file.
        EXPECT_EQ(box.text, "The help could not be opened.\n\n" + c.lines + "\nThe key \"help_file\" in " +
                                AppConfig::instance().filePath() + " names another help file.");
    }
}

}  // namespace
}  // namespace sarnox::test
