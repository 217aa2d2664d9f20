// Black-box test of the gizmol executable: start on the X display without a window manager or audio device,
// wait for the titled main window, quit with Ctrl+Q, then read the log and the configuration it left.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/AppConfig.h"
#include "support/TempDir.h"

// Xlib last: its macros (None, Status, ...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace sarnox::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The title of an X window (the EWMH UTF-8 name, else WM_NAME).
std::string windowTitle(Display* display, Window window) {
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

/// The process that owns a window (its _NET_WM_PID), or 0.
long windowProcess(Display* display, Window window) {
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (count == 1 && format == 32) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

/// The mapped top-level windows of one process (children of the root, as
/// there is no window manager; other tests may share the display) and their titles.
std::vector<std::pair<Window, std::string>> topLevelWindows(Display* display, pid_t owner) {
    std::vector<std::pair<Window, std::string>> found;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            windowProcess(display, children[i]) == owner)
            found.emplace_back(children[i], windowTitle(display, children[i]));
    }
    if (children) XFree(children);
    return found;
}

void pressKeys(Display* display, Window window, KeySym modifier, KeySym key) {
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    KeyCode modifierCode = modifier ? XKeysymToKeycode(display, modifier) : 0;
    KeyCode keyCode = XKeysymToKeycode(display, key);
    if (modifierCode) XTestFakeKeyEvent(display, modifierCode, True, 0);
    XTestFakeKeyEvent(display, keyCode, True, 0);
    XTestFakeKeyEvent(display, keyCode, False, 0);
    if (modifierCode) XTestFakeKeyEvent(display, modifierCode, False, 0);
    XSync(display, False);
}

class GizmolExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "GUI tests need an X display";
        // A base directory prepared from the tree's data, as run.sh does.
        fs::copy(GIZMOL_DATA_DIR, base(), fs::copy_options::recursive);
        fs::create_directories(dir_.path() / "run");
        fs::create_directories(dir_.path() / "home");
        // A seeded configuration of the program's own.
        AppConfig::useFolderForTests(configHome());
        AppConfig::instance().writeString("/base_dir", base());
        AppConfig::instance().writeLong("/show_tips", 0);
        AppConfig::instance().flush();
        AppConfig::useFolderForTests("");
    }

    std::string base() const { return (dir_.path() / "base").string(); }
    std::string configHome() const { return (dir_.path() / "config").string(); }
    fs::path runFolder() const { return dir_.path() / "run"; }

    pid_t start(const std::vector<std::string>& arguments) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            for (const char* replaced :
                 {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME=", "ASAN_OPTIONS="})
                if (text.rfind(replaced, 0) == 0) text.clear();
            if (!text.empty()) environment.push_back(text);
        }
        environment.push_back("HOME=" + (dir_.path() / "home").string());
        environment.push_back("XDG_CONFIG_HOME=" + configHome());
        environment.push_back("XDG_DATA_HOME=" + (dir_.path() / "data").string());
        environment.push_back("XDG_STATE_HOME=" + (dir_.path() / "state").string());
        // The toolkit's own allocations outlive its exit; leaks are checked by the in-process tests.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
        std::vector<char*> env;
        for (std::string& text : environment) env.push_back(text.data());
        env.push_back(nullptr);

        std::vector<std::string> args{GIZMOL_EXECUTABLE};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : args) argv.push_back(text.data());
        argv.push_back(nullptr);

        fs::path previous = fs::current_path();
        fs::current_path(runFolder());
        pid_t pid = 0;
        int failed = posix_spawn(&pid, GIZMOL_EXECUTABLE, nullptr, nullptr, argv.data(), env.data());
        fs::current_path(previous);
        EXPECT_EQ(failed, 0);
        return failed ? 0 : pid;
    }

    /// Waits for a top-level window whose title starts with `prefix`, answering
    /// any other box (the groups library's first scan) with Return.
    std::optional<Window> waitForWindow(Display* display, const std::string& prefix, pid_t pid) {
        auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited_ = status;
                return std::nullopt;
            }
            for (auto& [window, title] : topLevelWindows(display, pid)) {
                if (title.rfind(prefix, 0) == 0) return window;
                if (title == "Sarnox Gizmol") pressKeys(display, window, 0, XK_Return);
                if (title == "Select your 'gizmol' base directory") {
                    ++baseDirectoryQuestions_;
                    pressKeys(display, window, 0, XK_Escape);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }

    /// Sends Ctrl+Q until the program ends; its wait status, or nothing.
    std::optional<int> quit(Display* display, Window window, pid_t pid) {
        auto deadline = Clock::now() + std::chrono::seconds(60);
        auto nextPress = Clock::now();
        while (Clock::now() < deadline) {
            if (Clock::now() >= nextPress) {
                pressKeys(display, window, XK_Control_L, XK_q);
                nextPress = Clock::now() + std::chrono::seconds(5);
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }

    TempDir dir_;
    std::optional<int> exited_;
    int baseDirectoryQuestions_ = 0;
};

TEST_F(GizmolExecutableTest, StartsOnTheDemoPlaysOnTheSystemTimerAndQuitsWithCtrlQ) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const std::string demo = base() + "/layouts/demo.gizmol";
    pid_t pid = start({"-s", demo});
    ASSERT_NE(pid, 0);

    std::optional<Window> window = waitForWindow(display, "Sarnox Gizmol [ " + demo + " ]", pid);
    if (!window) {
        if (!exited_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        XCloseDisplay(display);
        FAIL() << "no main window; log:\n" << readFile(runFolder() / "gizmol.log");
    }
    std::optional<int> status = quit(display, *window, pid);
    XCloseDisplay(display);
    ASSERT_TRUE(status) << "Ctrl+Q did not end the program; log:\n" << readFile(runFolder() / "gizmol.log");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;

    const std::string log = readFile(runFolder() / "gizmol.log");
    EXPECT_EQ(log.rfind("Sarnox Gizmol 0.5701 log file\n" + std::string(79, '-') + "\n", 0), 0u) << log;
    EXPECT_EQ(log.find("VST Plugin debugging"), std::string::npos);
    for (const char* line : {"Opening Main Window\n", "VST Refresh in use:10 Hz.\n",
                             "No audio device in the layout drives processing: running on the system timer\n",
                             "GizmolApp::OnExit()\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " missing from:\n" << log;
    EXPECT_LT(log.find("Opening Main Window"), log.find("GizmolApp::OnExit()"));
    EXPECT_EQ(log.find("Severe Gizmol Crash Detected"), std::string::npos);

    // The main window's place and state were stored at close.
    AppConfig::useFolderForTests(configHome());
    AppConfig& config = AppConfig::instance();
    for (const char* key : {"/TopFrame/x", "/TopFrame/y", "/TopFrame/w", "/TopFrame/h"})
        EXPECT_TRUE(config.hasEntry(key)) << key;
    EXPECT_GT(config.readLong("/TopFrame/w", 0), 0);
    EXPECT_FALSE(config.readBool("/MainWindow/Maximized", true));
    EXPECT_EQ(config.readLong("/DSP/WhatIsIt", 0), 1);
    AppConfig::useFolderForTests("");

    // The file association was written under the XDG data folder.
    EXPECT_TRUE(fs::exists(dir_.path() / "data/mime/packages/gizmol.xml"));
    EXPECT_NE(readFile(dir_.path() / "data/applications/gizmol.desktop").find("MimeType=application/x-gizmol;"),
              std::string::npos);
}

TEST_F(GizmolExecutableTest, WithoutArgumentsStartsStoppedOnAnUnnamedLayoutAndWarnsOfPluginDebugging) {
    AppConfig::useFolderForTests(configHome());
    AppConfig::instance().writeLong("/VST/Debug", 1);
    AppConfig::instance().writeLong("/VST/Refresh", 100);
    AppConfig::instance().flush();
    AppConfig::useFolderForTests("");

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    pid_t pid = start({});
    ASSERT_NE(pid, 0);
    std::optional<Window> window = waitForWindow(display, "Sarnox Gizmol [ unnamed ]", pid);
    if (!window) {
        if (!exited_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        XCloseDisplay(display);
        FAIL() << "no main window; log:\n" << readFile(runFolder() / "gizmol.log");
    }
    std::optional<int> status = quit(display, *window, pid);
    XCloseDisplay(display);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;

    const std::string log = readFile(runFolder() / "gizmol.log");
    const std::size_t warning = log.find("VST Plugin debugging turned on, THIS MIGHT slow down Gizmol!\n");
    ASSERT_NE(warning, std::string::npos) << log;
    EXPECT_LT(warning, log.find("Initialising StaticDSP databases"));
    EXPECT_NE(log.find("VST Refresh in use:30 Hz.\n"), std::string::npos);
    EXPECT_EQ(log.find("running on the system timer"), std::string::npos) << "processing stays off";
    EXPECT_NE(log.find("GizmolApp::OnExit()"), std::string::npos);
}

TEST_F(GizmolExecutableTest, TerminationSignalClosesTheMainWindowTheUsualWay) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    pid_t pid = start({"--start"});
    ASSERT_NE(pid, 0);
    std::optional<Window> window = waitForWindow(display, "Sarnox Gizmol [ unnamed ]", pid);
    XCloseDisplay(display);
    if (!window) {
        if (!exited_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        FAIL() << "no main window; log:\n" << readFile(runFolder() / "gizmol.log");
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "SIGTERM did not end the program";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    const std::string log = readFile(runFolder() / "gizmol.log");
    EXPECT_NE(log.find("GizmolApp::OnExit()"), std::string::npos) << log;
    AppConfig::useFolderForTests(configHome());
    EXPECT_TRUE(AppConfig::instance().hasEntry("/TopFrame/w"));
    AppConfig::useFolderForTests("");
}

TEST_F(GizmolExecutableTest, CancelledBaseDirectoryQuestionRunsOnTheDataFolderAndAsksAgainNextStart) {
    AppConfig::useFolderForTests(configHome());
    AppConfig::instance().deleteEntry("/base_dir");
    AppConfig::instance().flush();
    AppConfig::useFolderForTests("");

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    pid_t pid = start({});
    ASSERT_NE(pid, 0);
    std::optional<Window> window = waitForWindow(display, "Sarnox Gizmol [ unnamed ]", pid);
    if (!window) {
        if (!exited_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        XCloseDisplay(display);
        FAIL() << "no main window; log:\n" << readFile(runFolder() / "gizmol.log");
    }
    std::optional<int> status = quit(display, *window, pid);
    XCloseDisplay(display);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_GE(baseDirectoryQuestions_, 1);

    const std::string fallback = (dir_.path() / "data" / "gizmol").string();
    const std::string log = readFile(runFolder() / "gizmol.log");
    EXPECT_NE(log.find("No base directory chosen; using " + fallback + " for this run\n"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(fallback + "/layouts/Gizmol.dtd")) << "filled from the program's data";
    AppConfig::useFolderForTests(configHome());
    EXPECT_FALSE(AppConfig::instance().hasEntry("/base_dir")) << "asked again at the next start";
    AppConfig::useFolderForTests("");
}

}  // namespace
}  // namespace sarnox::test
