// The Preferences entries read from the configuration and the changes of a closed dialog applied, without a display.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/Preferences.h"
#include "platform/AppConfig.h"
#include "support/TempDir.h"

namespace sarnox::test {
namespace {

// Points AppConfig at a fresh temporary folder for each test, so that every test starts with no
// keys set, and creates two plugin folders that folder changes can name as existing targets. The
// tests check the order and labels of preferenceEntries and how readPreferences turns stored
// numbers into displayed strings, with presets where keys are absent. They also check that
// applyPreferenceChanges writes only the entries named in its change list. Each outcome flag
// (restart, rescan, catalog rebuild, refused folder, unwritten file) is raised by the matching
// kind of change, and withDisplayFlag sets or clears one bit.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every AppConfig::instance() call in a test reads and writes under this folder.
        AppConfig::useFolderForTests((dir_.path() / "config").string());
        std::filesystem::create_directories(dir_.path() / "plugins");
        std::filesystem::create_directories(dir_.path() / "other plugins");
    }
    void TearDown() override { AppConfig::useFolderForTests(std::string()); }

    AppConfig& config() { return AppConfig::instance(); }
    std::string folder(const char* name) const { return dir_.file(name); }
    /// How many of the dialog's keys hold a value.
    int keysWritten() {
        int written = 0;
        // Only the dialog's own keys are counted, so a write to any other key would not change the
        // result.
        for (const PreferenceEntry& entry : preferenceEntries()) written += config().hasEntry(entry.key) ? 1 : 0;
        return written;
    }

    // Roots the config folder and both plugin folders; folder() names paths inside it.
    TempDir dir_;
};

TEST_F(PreferencesTest, TwelveEntriesInTheirOrderWithTheValuesInEffectWhereKeysAreAbsent) {
    const std::vector<PreferenceEntry>& entries = preferenceEntries();
    ASSERT_EQ(entries.size(), std::size_t(preferenceCount));
    const char* labels[] = {"Sample Rate",           "Buffer Size",          "FFT Window Size",
                            "FFT Overlap",           "VST Plugins path",     "VST by Company Names",
                            "VST by Internal Names", "Show tips at startup", "Show processing modes",
                            "Show sync masters/slaves", "Process at startup", "Floating frames"};
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_STREQ(entries[i].label, labels[i]);
    EXPECT_EQ(entries[prefSampleRate].choices[2], "12000 Hz") << "12000 stands before 11025";
    EXPECT_EQ(entries[prefSampleRate].choices.size(), 15u);

    const PreferenceValues shown = readPreferences(config());
    // With no keys stored: 44100 Hz, buffer 256, FFT window 512, overlap 2, an empty path, both
    // sort switches, tips, processing modes and sync marks on, and processing at startup and
    // floating frames off.
    const PreferenceValues presets = {"44100 Hz", "256", "512", "2", "", "1", "1", "1", "1", "1", "0", "0"};
    EXPECT_EQ(shown, presets);
}

TEST_F(PreferencesTest, ValuesOutsideTheChoicesShowTheOtherChoiceAndSwitchesAreOnOnlyAtOne) {
    config().writeLong("/DSP/SampleRate", 12345);
    config().writeLong("/DSP/BufferSize", 1000);
    config().writeLong("/DSP/FFTSize", 333);
    config().writeLong("/DSP/FFTOverlap", 3);
    config().writeString("/VST/Path", "/some/where");
    config().writeLong("/show_tips", 2);
    config().writeLong("/auto_process", 1);
    config().writeLong("/float_on_parent", 1);
    const PreferenceValues shown = readPreferences(config());
    // Numbers outside the choices read as 44100 Hz, 256, 256 and 1. FFT window and overlap
    // therefore do not fall back to their presets of 512 and 2. show_tips=2 reads as "0" because a
    // switch is on only at exactly 1.
    const PreferenceValues expected = {"44100 Hz", "256", "256", "1", "/some/where", "1", "1", "0", "1", "1", "1", "1"};
    EXPECT_EQ(shown, expected);
    config().writeLong("/DSP/SampleRate", 192000);
    // 192000 is one of the choices, so it is shown as stored.
    EXPECT_EQ(readPreferences(config())[prefSampleRate], "192000 Hz");
}

TEST_F(PreferencesTest, AnUnchangedDialogWritesNothingAndAsksForNothing) {
    // The old values are given with an empty change list, so nothing counts as changed.
    const PreferencesOutcome outcome = applyPreferenceChanges(config(), readPreferences(config()), {});
    EXPECT_FALSE(outcome.writtenAny || outcome.folderRefused || outcome.restartDue || outcome.rescanDue ||
                 outcome.catalogRebuildDue || outcome.fileUnwritten);
    EXPECT_FALSE(outcome.showProcessingModes || outcome.showSyncMarks);
    // No dialog key was even created, not just left at its preset.
    EXPECT_EQ(keysWritten(), 0);
}

TEST_F(PreferencesTest, DspChangesAreWrittenAsNumbersEvenWhenTheSameValueWasChosen) {
    const PreferenceValues old = readPreferences(config());
    const PreferencesOutcome outcome = applyPreferenceChanges(
        config(), old, {{prefSampleRate, "48000 Hz"}, {prefBufferSize, "256"}, {prefFftOverlap, "8"}});
    EXPECT_TRUE(outcome.restartDue);
    EXPECT_FALSE(outcome.rescanDue || outcome.catalogRebuildDue);
    EXPECT_EQ(config().readLong("/DSP/SampleRate", 0), 48000);
    // 256 equals the preset, yet being named in the changes is enough to write it.
    EXPECT_EQ(config().readLong("/DSP/BufferSize", 0), 256) << "a changed entry is written even at its old value";
    EXPECT_EQ(config().readLong("/DSP/FFTOverlap", 0), 8);
    // FFT window size is absent from the change list, so its key stays unset.
    EXPECT_FALSE(config().hasEntry("/DSP/FFTSize"));
    EXPECT_EQ(keysWritten(), 3);
}

TEST_F(PreferencesTest, AppliedChangesAreInTheConfigurationFileAtOnceAndAFailedWriteIsReported) {
    namespace fs = std::filesystem;
    auto fileText = [this] {
        // Reads the raw file, so the checks see only what reached the file itself and not
        // AppConfig's in-memory values.
        std::ifstream in(config().filePath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const PreferenceValues old = readPreferences(config());
    PreferencesOutcome outcome =
        applyPreferenceChanges(config(), old, {{prefSampleRate, "48000 Hz"}, {prefShowTips, "0"}});
    EXPECT_FALSE(outcome.fileUnwritten);
    const std::string written = fileText();
    EXPECT_NE(written.find("SampleRate=48000"), std::string::npos) << written;
    EXPECT_NE(written.find("show_tips=0"), std::string::npos) << written;

    // A folder in the file's place: the write fails, the changes hold in memory.
    const fs::path file = config().filePath();
    fs::remove(file);
    // A non-empty directory now stands where the file should be, so the write after applying must
    // fail.
    fs::create_directories(file / "in the way");
    outcome = applyPreferenceChanges(config(), old, {{prefBufferSize, "64"}});
    EXPECT_TRUE(outcome.fileUnwritten);
    // The failed file write does not undo the in-memory change.
    EXPECT_EQ(config().readLong("/DSP/BufferSize", 0), 64);
    // Clearing the directory lets flush write the file again.
    fs::remove_all(file);
    EXPECT_TRUE(config().flush());
}

TEST_F(PreferencesTest, TheFolderIsWrittenOnlyWhenItChangedAndExists) {
    config().writeString("/VST/Path", folder("plugins"));
    const PreferenceValues old = readPreferences(config());

    // The folder already set: nothing to do.
    PreferencesOutcome outcome = applyPreferenceChanges(config(), old, {{prefPluginFolder, folder("plugins")}});
    // Choosing the folder already stored is not a change: no write, no rescan.
    EXPECT_FALSE(outcome.writtenAny || outcome.rescanDue || outcome.folderRefused);

    // A missing folder is refused; every other change still applies.
    outcome = applyPreferenceChanges(config(), old,
                                     {{prefPluginFolder, folder("missing")}, {prefShowTips, "0"},
                                      {prefSortByCompany, "0"}, {prefSampleRate, "8000 Hz"}});
    EXPECT_TRUE(outcome.folderRefused);
    EXPECT_FALSE(outcome.rescanDue);
    // The company-sort change alone asks for a catalog rebuild, because no rescan is due.
    EXPECT_TRUE(outcome.catalogRebuildDue);
    // The sample-rate change asks for a restart even though the folder was refused.
    EXPECT_TRUE(outcome.restartDue);
    // The refused folder leaves the stored path as it was.
    EXPECT_EQ(config().readString("/VST/Path", ""), folder("plugins"));
    EXPECT_EQ(config().readLong("/show_tips", 1), 0);
    EXPECT_EQ(config().readLong("/VST/Sort By Company Names", 1), 0);
    EXPECT_EQ(config().readLong("/DSP/SampleRate", 0), 8000);

    // A folder that exists, with a sort change: only the rescan is due.
    outcome = applyPreferenceChanges(config(), old,
                                     {{prefPluginFolder, folder("other plugins")}, {prefSortByInternal, "1"}});
    EXPECT_FALSE(outcome.folderRefused);
    EXPECT_TRUE(outcome.rescanDue);
    // A rescan is due for the new folder, so the sort change does not also raise
    // catalogRebuildDue.
    EXPECT_FALSE(outcome.catalogRebuildDue);
    EXPECT_EQ(config().readString("/VST/Path", ""), folder("other plugins"));
    EXPECT_EQ(config().readLong("/VST/Sort By Internal Names", 0), 1);
}

TEST_F(PreferencesTest, SwitchesAreWrittenAsOneOrZeroAndTheDisplaySwitchesAreHandedOn) {
    const PreferenceValues old = readPreferences(config());
    const PreferencesOutcome outcome = applyPreferenceChanges(
        config(), old,
        {{prefShowProcessingModes, "0"}, {prefProcessAtStartup, "1"}, {prefFloatingFrames, "1"}});
    ASSERT_TRUE(outcome.showProcessingModes.has_value());
    EXPECT_FALSE(*outcome.showProcessingModes);
    // Sync marks were not in the change list, so their flag stays empty rather than being set to
    // false.
    EXPECT_FALSE(outcome.showSyncMarks.has_value());
    // Switch changes alone never ask for a restart.
    EXPECT_FALSE(outcome.restartDue);
    EXPECT_EQ(config().readLong("/show_processingmodes", 1), 0);
    EXPECT_EQ(config().readLong("/auto_process", 0), 1);
    EXPECT_EQ(config().readLong("/float_on_parent", 0), 1);
    EXPECT_EQ(keysWritten(), 3);

    // Clearing bit 4 from 7 (binary 111) leaves 3 (011). Setting bit 4 in 2 gives 6. Clearing bit
    // 2 from 6 gives 4.
    EXPECT_EQ(withDisplayFlag(7, 4, false), 3);
    EXPECT_EQ(withDisplayFlag(2, 4, true), 6);
    EXPECT_EQ(withDisplayFlag(6, 2, false), 4);
}

}  // namespace
}  // namespace sarnox::test
