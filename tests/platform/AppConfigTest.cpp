// Tests of the application configuration file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/debug.h>
#include <wx/string.h>

#include <gtest/gtest.h>

#include "platform/AppConfig.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

// Each test points the configuration at a fresh temporary folder and resets it afterwards, so the
// singleton reads and writes only there.
class AppConfigTest : public testing::Test {
protected:
    void SetUp() override { AppConfig::useFolderForTests(folder_.path().string()); }
    void TearDown() override { AppConfig::useFolderForTests(std::string()); }
    test::TempDir folder_;
};

// A read of a missing key returns the default passed to the call and, as the last check shows,
// does not store it.
TEST_F(AppConfigTest, MissingKeysGiveTheDefaultOfTheCall) {
    AppConfig& config = AppConfig::instance();
    EXPECT_EQ(config.readLong("/DSP/SampleRate", 44100), 44100);
    EXPECT_EQ(config.readString("/base_dir", "none"), "none");
    EXPECT_EQ(config.readDouble("/GL/maxFPS", 25.5), 25.5);
    EXPECT_TRUE(config.readBool("/show_tips", true));
    EXPECT_FALSE(config.hasEntry("/DSP/SampleRate"));  // reading wrote nothing back
}

// Values of every type survive a flush and a fresh instance; a string with non-ASCII text and
// "$HOME" comes back unchanged, and a key without a leading slash is stored under the root.
TEST_F(AppConfigTest, ValuesSurviveARestart) {
    AppConfig& config = AppConfig::instance();
    EXPECT_EQ(config.filePath(), folder_.file("SarnoxGizmol/SarnoxGizmol.conf"));
    EXPECT_TRUE(config.writeLong("/DSP/SampleRate", 48000));
    EXPECT_TRUE(config.writeLong("/DSP/Negative", -12));
    EXPECT_TRUE(config.writeString("/base_dir", "/home/ü ser/$HOME/Gizmol"));
    EXPECT_TRUE(config.writeDouble("/GL/scale", 0.1));
    EXPECT_TRUE(config.writeBool("/auto_process", true));
    EXPECT_TRUE(config.writeLong("Streamer/BufferSize", 65536));
    EXPECT_TRUE(config.flush());

    // Calling useFolderForTests again gives a new instance, which is how a restart is simulated.
    AppConfig::useFolderForTests(folder_.path().string());  // a fresh instance reads the file
    AppConfig& reread = AppConfig::instance();
    EXPECT_EQ(reread.readLong("/DSP/SampleRate", 0), 48000);
    EXPECT_EQ(reread.readLong("/DSP/Negative", 0), -12);
    EXPECT_EQ(reread.readString("/base_dir", ""), "/home/ü ser/$HOME/Gizmol");
    EXPECT_EQ(reread.readDouble("/GL/scale", 0.0), 0.1);
    EXPECT_TRUE(reread.readBool("/auto_process", false));
    EXPECT_EQ(reread.readLong("/Streamer/BufferSize", 0), 65536);
}

// The check looks for the raw line "x=1234.5" in the file, so the value must be written with a dot
// and without grouping.
TEST_F(AppConfigTest, NumbersAreWrittenInTheCLocale) {
    AppConfig::instance().writeDouble("/x", 1234.5);
    AppConfig::instance().flush();
    std::ifstream file(AppConfig::instance().filePath());
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_NE(content.str().find("x=1234.5"), std::string::npos) << content.str();
}

// A value that does not parse as a whole gives the default: "12abc" is refused as a double and
// "maybe" as a bool, while leading blanks are accepted, so " 128" reads as 128.
TEST_F(AppConfigTest, UnparsableValuesGiveTheDefault) {
    AppConfig& config = AppConfig::instance();
    config.writeString("/DSP/BufferSize", "lots");
    config.writeString("/GL/maxFPS", "12abc");
    config.writeString("/flag", "maybe");
    EXPECT_EQ(config.readLong("/DSP/BufferSize", 256), 256);
    EXPECT_EQ(config.readDouble("/GL/maxFPS", 30.0), 30.0);
    EXPECT_TRUE(config.readBool("/flag", true));
    config.writeString("/flag", "false");
    EXPECT_FALSE(config.readBool("/flag", true));
    config.writeString("/DSP/BufferSize", " 128");
    EXPECT_EQ(config.readLong("/DSP/BufferSize", 256), 128);
}

// entryNames lists only a group's direct entries and groupNames only its subgroups; deleting a
// missing entry returns false, and deleting a group removes its entries but leaves other groups.
TEST_F(AppConfigTest, GroupsListAndDelete) {
    AppConfig& config = AppConfig::instance();
    config.writeLong("/History/com.sarnox.Gain", 3);
    config.writeLong("/History/com.sarnox.Mixer", 1);
    config.writeLong("/ReWireDevices/Synth/AudioChannels", 2);
    EXPECT_EQ(config.entryNames("/History"), (std::vector<std::string>{"com.sarnox.Gain", "com.sarnox.Mixer"}));
    EXPECT_EQ(config.groupNames("/ReWireDevices"), (std::vector<std::string>{"Synth"}));
    EXPECT_TRUE(config.entryNames("/Nothing").empty());
    EXPECT_TRUE(config.deleteEntry("/History/com.sarnox.Gain"));
    EXPECT_FALSE(config.deleteEntry("/History/com.sarnox.Gain"));
    EXPECT_TRUE(config.deleteGroup("/History"));
    EXPECT_FALSE(config.hasEntry("/History/com.sarnox.Mixer"));
    EXPECT_EQ(config.readLong("/ReWireDevices/Synth/AudioChannels", 0), 2);
}

// Each case writes a hand-edited file and loads it in a fresh instance while an assert handler
// counts the toolkit's assertions.
TEST_F(AppConfigTest, HandEditedLinesTheToolkitAssertsOnAreReadWithoutItsBoxAndKept) {
    // A group header given twice (also as "[A/]") and an entry without a name:
    // the toolkit's reader asserts on each, which a user would meet as its box.
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, long>> values;
    };
    const std::vector<Case> cases = {
        {"[A]\nx=1\n[A/B]\ny=2\n[A]\nz=3\n", {{"/A/x", 1}, {"/A/B/y", 2}, {"/A/z", 3}}},
        {"[A]\nx=1\n[A/]\nz=3\n", {{"/A/x", 1}, {"/A/z", 3}}},
        {"k=4\n=1\n[A]\nx=5\n", {{"/k", 4}, {"/A/x", 5}}},
    };
    for (const Case& c : cases) {
        // The instance is detached from the folder before the file is rewritten for this case.
        AppConfig::useFolderForTests(std::string());
        std::filesystem::create_directories(folder_.file("SarnoxGizmol"));
        std::ofstream(folder_.file("SarnoxGizmol/SarnoxGizmol.conf"), std::ios::trunc) << c.text;
        // The handler is a lambda without captures, turned into a function pointer, so the counter
        // must be static rather than captured; it is reset for each case.
        static int assertions = 0;
        assertions = 0;
        const wxAssertHandler_t previous = wxSetAssertHandler(
            [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++assertions; });
        AppConfig::useFolderForTests(folder_.path().string());
        AppConfig& config = AppConfig::instance();
        // The previous handler is restored right after loading, so only assertions raised while
        // the file is read are counted.
        wxSetAssertHandler(previous);
        EXPECT_EQ(assertions, 0) << c.text;
        for (const auto& [key, value] : c.values) EXPECT_EQ(config.readLong(key, -1), value) << c.text << key;

        // Written again, the file keeps every value.
        EXPECT_TRUE(config.writeLong("/Written", 9));
        EXPECT_TRUE(config.flush());
        AppConfig::useFolderForTests(folder_.path().string());
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(AppConfig::instance().readLong(key, -1), value) << c.text << key;
        EXPECT_EQ(AppConfig::instance().readLong("/Written", -1), 9) << c.text;
    }
}

}  // namespace
}  // namespace sarnox
