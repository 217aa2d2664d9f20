// The shell's services: command line, window geometry rules, desktop-entry quoting, log file and crash line.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/frame.h>

#include "app/CrashReporter.h"
#include "app/FileAssociation.h"
#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/LogFile.h"
#include "app/WindowGeometry.h"
#include "engine/DeviceManager.h"
#include "engine/GizmolGroup.h"
#include "ShellFixture.h"
#include "support/FileBytes.h"

namespace sarnox::test {
namespace {

// ---- Command line ----

class CommandLineTest : public ShellFixture {
protected:
    // Makes the main window with the shell's frame style and registers it as the application's
    // main window. It is never shown; parseCommandLine in the tests acts on this window.
    GizmolMainWindow& open() {
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        window_->initialize();
        window_->updateTitle();
        return *window_;
    }
    // Closes the window before the base teardown stops the device manager and releases the
    // factories. The events are pumped so the toolkit finishes with the window. The application's
    // pointer is then cleared so it names no destroyed window.
    void TearDown() override {
        if (window_) window_->Close(true);
        pumpEvents();
        guiApp().setMainWindow(nullptr);
        ShellFixture::TearDown();
    }
    GizmolMainWindow* window_ = nullptr;
};

TEST_F(CommandLineTest, ShortSwitchWithALayoutOpensItFirstThenStartsProcessing) {
    GizmolMainWindow& window = open();
    // A short switch followed by a layout: the layout is loaded, then processing starts and the
    // device manager is running.
    guiApp().parseCommandLine({"-s", demo()});
    EXPECT_EQ(window.getDocument()->getFileName(), demo());
    EXPECT_TRUE(window.isProcessing());
    EXPECT_TRUE(DeviceManager::instance().running());
}

TEST_F(CommandLineTest, LongSwitchAloneStartsProcessingOnTheDefaultLayout) {
    GizmolMainWindow& window = open();
    // The long switch alone leaves the document unnamed, but processing still starts.
    guiApp().parseCommandLine({"--start"});
    EXPECT_EQ(window.getDocument()->getFileName(), "");
    EXPECT_TRUE(window.isProcessing());
}

TEST_F(CommandLineTest, SwitchNeverTurnsOffAnAutomaticStart) {
    // Written before open so the window starts processing by itself. The switch must then leave
    // processing on, not toggle it off.
    AppConfig::instance().writeLong("/auto_process", 1);
    GizmolMainWindow& window = open();
    ASSERT_TRUE(window.isProcessing());
    guiApp().parseCommandLine({"-s"});
    EXPECT_TRUE(window.isProcessing());
    EXPECT_TRUE(DeviceManager::instance().running());
}

TEST_F(CommandLineTest, LayoutWithoutSwitchOpensAndStaysStopped) {
    GizmolMainWindow& window = open();
    // A layout with no switch is opened but processing stays stopped.
    guiApp().parseCommandLine({demo()});
    EXPECT_EQ(window.getDocument()->getFileName(), demo());
    EXPECT_FALSE(window.isProcessing());
}

// ---- Window geometry ----

TEST(WindowGeometryRules, SavedPositionIsCappedAtTheScreenSizeWithNoLowerCap) {
    // x 5000 is capped to the screen width 1280 and y 900 to the height 800; the width 640 is
    // kept. Negative positions below are kept as they are.
    WindowRect saved = WindowGeometry::capForSaving({5000, 900, 640, 480}, 1280, 800);
    EXPECT_EQ(saved.x, 1280);
    EXPECT_EQ(saved.y, 800);
    EXPECT_EQ(saved.w, 640);
    saved = WindowGeometry::capForSaving({-300, -20, 640, 480}, 1280, 800);
    EXPECT_EQ(saved.x, -300);
    EXPECT_EQ(saved.y, -20);
}

TEST(WindowGeometryRules, RestoredFrameKeepsItsTitleBarOnADisplay) {
    // Two displays side by side: the second spans x from 1280 to 3200.
    const std::vector<WindowRect> displays{{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
    struct Case {
        WindowRect saved;
        long x;
        long y;
    } cases[] = {
        {{100, 50, 640, 480}, 100, 50},      // on the first display: as saved
        {{2000, 500, 640, 480}, 2000, 500},  // on the second display: as saved
        {{3200, 1080, 640, 480}, 1180, 760}, // stored at the capped corner: pulled back
        {{-560, 100, 640, 480}, -560, 100},  // 80 pixels of the title bar still on screen
        {{-600, 100, 640, 480}, 0, 100},     // 40 pixels: too little to grab
        {{-5000, -900, 640, 480}, 0, 0},     // far off: onto the first display
    };
    // Each case checks only the placed position; the width must come back unchanged. A failure
    // message names the saved corner.
    for (const Case& c : cases) {
        WindowRect placed = WindowGeometry::keepTitleBarOnDisplay(c.saved, displays);
        EXPECT_EQ(placed.x, c.x) << c.saved.x << "," << c.saved.y;
        EXPECT_EQ(placed.y, c.y) << c.saved.x << "," << c.saved.y;
        EXPECT_EQ(placed.w, c.saved.w);
    }
}

TEST(WindowGeometryRules, HandEditedExtremeNumbersArePlacedWithoutOverflow) {
    // Sums of such numbers overflowed (and the toolkit takes ints).
    const std::vector<WindowRect> displays{{0, 0, 1280, 800}};
    // Every coordinate at LONG_MAX; LONG_MIN with a LONG_MAX width; and a width beyond the 32-bit
    // range.
    const WindowRect extremes[] = {
        {LONG_MAX, LONG_MAX, LONG_MAX, LONG_MAX},
        {LONG_MIN, LONG_MIN, LONG_MAX, LONG_MIN},
        {100, 50, 5000000000L, 480},
    };
    // Each placed value must stay within plus or minus 2^20 (1048576). x must lie between 0 and
    // 1180, which is 100 pixels short of the display's 1280 width.
    for (const WindowRect& saved : extremes) {
        const WindowRect placed = WindowGeometry::keepTitleBarOnDisplay(saved, displays);
        for (long value : {placed.x, placed.y, placed.w, placed.h}) {
            EXPECT_LE(value, 1L << 20) << saved.x << "," << saved.y << "," << saved.w << "," << saved.h;
            EXPECT_GE(value, -(1L << 20)) << saved.x << "," << saved.y << "," << saved.w << "," << saved.h;
        }
        EXPECT_GE(placed.x, 0);
        EXPECT_LE(placed.x, 1180);
    }
}

class WindowGeometryTest : public ShellFixture {};

TEST_F(WindowGeometryTest, FrameMovesOnlyWhenAllFourKeysAreThere) {
    AppConfig& config = AppConfig::instance();
    // The frame's name "Probe" names its configuration group: restore reads "/Probe/x",
    // "/Probe/y", "/Probe/w" and "/Probe/h".
    auto* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(20, 30), wxSize(300, 200), wxDEFAULT_FRAME_STYLE,
                              "Probe");
    config.writeLong("/Probe/x", 200);
    config.writeLong("/Probe/y", 150);
    config.writeLong("/Probe/h", 260);
    // With the width key missing, or later set to -1, the frame keeps its 300 pixel width. Only a
    // full, valid set of four keys resizes it.
    WindowGeometry::restore(*frame);  // width missing
    EXPECT_EQ(frame->GetSize().x, 300);
    config.writeLong("/Probe/w", -1);
    WindowGeometry::restore(*frame);  // width -1
    EXPECT_EQ(frame->GetSize().x, 300);
    config.writeLong("/Probe/w", 420);
    WindowGeometry::restore(*frame);
    EXPECT_EQ(frame->GetSize().x, 420);
    frame->Destroy();
    pumpEvents();
}

TEST_F(WindowGeometryTest, KeyPartsTakenFromNamesCannotReachOtherGroups) {
    EXPECT_EQ(WindowGeometry::key("TopFrame", "x"), "/TopFrame/x");
    // The slashes in a name become underscores, so "../DSP/SampleRate" stays one group part and
    // cannot reach the DSP settings.
    EXPECT_EQ(WindowGeometry::key("../DSP/SampleRate", "w"), "/.._DSP_SampleRate/w");
}

// ---- Desktop entry ----

TEST(FileAssociationText, ExecutablePathIsOneQuotedArgumentWhateverItHolds) {
    EXPECT_EQ(FileAssociation::quotedExecArgument("/usr/bin/gizmol"), "\"/usr/bin/gizmol\"");
    // Spaces need no escaping: they stay inside the one quoted argument.
    EXPECT_EQ(FileAssociation::quotedExecArgument("/opt/my apps/gizmol"), "\"/opt/my apps/gizmol\"");
    // Quoting escapes first, then the string escape doubles each backslash; % is a field-code escape.
    EXPECT_EQ(FileAssociation::quotedExecArgument("/a\"b$c`d\\e%f"), "\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"");
}

TEST(FileAssociationText, FilesAreWrittenOnceAndAgainOnlyWhenTheyDiffer) {
    TempDir dir;
    FileAssociation association(dir.path().string(), "/usr/bin/gizmol");
    // The first update writes both files and answers true. The second finds them identical and
    // answers false.
    EXPECT_TRUE(association.update());
    EXPECT_FALSE(association.update());
    // The MIME package declares the *.gizmol glob. The desktop entry's Exec line quotes the
    // executable and passes the file as %f.
    EXPECT_NE(readFile(dir.file("mime/packages/gizmol.xml")).find("<glob pattern=\"*.gizmol\"/>"), std::string::npos);
    EXPECT_NE(readFile(dir.file("applications/gizmol.desktop")).find("Exec=\"/usr/bin/gizmol\" %f\n"),
              std::string::npos);
    FileAssociation moved(dir.path().string(), "/opt/gizmol/gizmol");
    // A different executable path changes the desktop entry, so update writes again.
    EXPECT_TRUE(moved.update());
}

// ---- Log file ----

TEST(LogFileTest, RedirectsBothDescriptorsAndGivesThemBack) {
    TempDir dir;
    {
        LogFile log;
        // open sends both stdout and stderr into gizmol.log in the given folder; close gives the
        // descriptors back.
        ASSERT_TRUE(log.open(dir.path().string()));
        std::printf("to the log\n");
        // stdout is buffered, so it is flushed before close to reach the log. stderr needs no
        // flush.
        std::fflush(stdout);
        std::fprintf(stderr, "errors too\n");
        log.close();
    }
    EXPECT_EQ(readFile(dir.file("gizmol.log")), "to the log\nerrors too\n");
}

TEST(LogFileTest, LinkPlantedUnderTheLogNameIsNotFollowed) {
    TempDir dir;
    TempDir state;
    std::filesystem::create_directories(dir.path() / "target");
    const std::string victim = dir.file("victim.txt");
    std::ofstream(victim) << "keep me";
    // The symbolic link takes the log's name in the folder and points at a file that must not
    // change.
    ASSERT_EQ(::symlink(victim.c_str(), dir.file("gizmol.log").c_str()), 0);
    // This plain test has no fixture, so it saves XDG_STATE_HOME itself and restores it below. An
    // empty earlier value is restored as unset.
    std::string previousState = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    {
        LogFile log;
        ASSERT_TRUE(log.open(dir.path().string()));
        // Refusing the link, open falls back to gizmol/gizmol.log under XDG_STATE_HOME.
        EXPECT_EQ(log.path(), state.file("gizmol/gizmol.log"));
        std::printf("fallback\n");
        log.close();
    }
    if (previousState.empty()) ::unsetenv("XDG_STATE_HOME");
    else ::setenv("XDG_STATE_HOME", previousState.c_str(), 1);
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_EQ(readFile(state.file("gizmol/gizmol.log")), "fallback\n");
}

// ---- Crash line ----

TEST(CrashReporterTest, FatalSignalWritesTheCrashLineAndEndsWithTheSameSignal) {
    TempDir dir;
    const std::string out = dir.file("crash.log");
    // All streams are flushed before fork, so no buffered output is written twice by parent and
    // child.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // Child only: stdout goes to crash.log, the reporter is installed and SIGFPE raised. Exit
    // codes 3 and 4 mark a failed redirect or surviving the signal.
    if (child == 0) {
        FILE* file = std::freopen(out.c_str(), "w", stdout);
        if (!file) _exit(3);
        installCrashReporter();
        ::raise(SIGFPE);
        _exit(4);
    }
    int status = 0;
    // The parent waits for the child. It must have been ended by SIGFPE itself, with the crash
    // line already in the file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), SIGFPE);
    EXPECT_EQ(readFile(out), "Severe Gizmol Crash Detected\n");
}

}  // namespace
}  // namespace sarnox::test
