// Black-box test of the gizmol executable: start on the X display without a window manager or audio device,
// wait for the titled main window, quit with Ctrl+Q, then read the log and the configuration it left; and the
// window-state keys at close and the size the main window comes back at, on a private display with a window manager.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/AppConfig.h"
#include "support/FileBytes.h"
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
        // An empty plug-in folder whose scan is already cached: no plug-in scan
        // at start-up unless a test asks for one.
        fs::create_directories(pluginFolder());
        AppConfig::instance().writeString("/VST/Path", pluginFolder().string());
        for (const char* cache : {"vst.cache", "vstfilelist.cache"}) std::ofstream(fs::path(base()) / cache);
        AppConfig::instance().flush();
        AppConfig::useFolderForTests("");
    }

    std::string base() const { return (dir_.path() / "base").string(); }
    std::string configHome() const { return (dir_.path() / "config").string(); }
    fs::path runFolder() const { return dir_.path() / "run"; }
    fs::path pluginFolder() const { return dir_.path() / "plugins"; }

    /// Starts the program in the run folder; its standard error goes to
    /// errorOutput when one is named.
    pid_t start(const std::vector<std::string>& arguments, const std::string& errorOutput = std::string()) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            for (const char* replaced :
                 {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME=", "ASAN_OPTIONS=",
                  "GIZMOL_PLUGIN_QUERY="})
                if (text.rfind(replaced, 0) == 0) text.clear();
            if (!displayName_.empty() && text.rfind("DISPLAY=", 0) == 0) text = "DISPLAY=" + displayName_;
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

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorOutput.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        fs::path previous = fs::current_path();
        fs::current_path(runFolder());
        pid_t pid = 0;
        int failed = posix_spawn(&pid, GIZMOL_EXECUTABLE, &actions, nullptr, argv.data(), env.data());
        fs::current_path(previous);
        posix_spawn_file_actions_destroy(&actions);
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
    /// The X display the program runs on (empty: the tests' own).
    std::string displayName_;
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
    // Nor a GLib warning or critical (GTK's, GDK's, GObject's), as the in-process tests require of every window
    for (const char* glibLevel : {"-CRITICAL **", "-WARNING **"})
        EXPECT_EQ(log.find(glibLevel), std::string::npos) << log;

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

TEST_F(GizmolExecutableTest, FirstStartScansThePluginFolderOutOfProcessAndReportsWhatItFound) {
    // A plug-in and one that crashes when it is looked at, and no caches yet.
    auto testPlugin = [](const std::string& name) {
        return std::string(GIZMOL_TEST_BINARY_DIR) + "/fixtures/plugins/" + name + ".so";
    };
    const std::string gain = (pluginFolder() / "gain.so").string();
    const std::string fault = (pluginFolder() / "crash-fault.so").string();
    fs::copy_file(testPlugin("gain"), gain);
    fs::copy_file(testPlugin("crash-fault"), fault);
    for (const char* cache : {"vst.cache", "vstfilelist.cache"}) fs::remove(fs::path(base()) / cache);
    ::setenv("GIZMOL_TEST_PLUGIN_CRASH_IN", "main", 1);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    pid_t pid = start({});
    ::unsetenv("GIZMOL_TEST_PLUGIN_CRASH_IN");
    ASSERT_NE(pid, 0);
    // The report box ("Sarnox Gizmol") is answered while waiting.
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
    EXPECT_NE(log.find("1  VST plugin(s) found\n\nThese VST problems were encountered: \n\n"
                       "Access Violation in :  " + fault + "\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Severe Gizmol Crash Detected"), std::string::npos);
    EXPECT_EQ(gain + ";gain;Test Effect;Sarnox Tests;;TGan;0\n", readFile(fs::path(base()) / "vst.cache"));
    const std::string listed = readFile(fs::path(base()) / "vstfilelist.cache");
    EXPECT_EQ(0u, listed.find(fault + ",")) << listed;
    EXPECT_NE(listed.find("\n" + gain + ","), std::string::npos) << listed;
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

TEST_F(GizmolExecutableTest, WithoutADisplayItSaysSoAndEnds) {
    // A display number no server holds (an X server keeps a lock file for its number).
    int number = 9097;
    while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    displayName_ = ":" + std::to_string(number);
    const fs::path errors = dir_.path() / "stderr.txt";
    pid_t pid = start({}, errors.string());
    ASSERT_NE(pid, 0);
    int status = 0;
    auto deadline = Clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "the program did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "wait status " << status;

    const std::string said = readFile(errors);
    EXPECT_NE(said.find("cannot open display " + displayName_ + "\n"), std::string::npos) << said;
    for (const char* toolkitNoise : {"assert", "GLib", "Gtk", "CRITICAL", "WARNING"})
        EXPECT_EQ(said.find(toolkitNoise), std::string::npos) << toolkitNoise << " in:\n" << said;
    const std::string log = readFile(runFolder() / "gizmol.log");
    EXPECT_NE(log.find("cannot open display " + displayName_ + "\n"), std::string::npos) << log;
}

// ---- Window states under a window manager ----

/// A client area's width and height in pixels.
struct ClientSize {
    int width = 0;
    int height = 0;
    bool operator==(const ClientSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const ClientSize& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const ClientSize& size) {
    return out << size.width << "x" << size.height;
}

/// A program on the PATH, or an empty text.
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

/// The atoms of one window property (empty when it is not there).
std::vector<Atom> atomList(Display* display, Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            auto* values = reinterpret_cast<unsigned long*>(data);
            atoms.assign(values, values + count);
        }
        XFree(data);
    }
    return atoms;
}

bool hasAtom(Display* display, Window window, const char* property, const char* atom) {
    const std::vector<Atom> atoms = atomList(display, window, property);
    return std::find(atoms.begin(), atoms.end(), XInternAtom(display, atom, False)) != atoms.end();
}

/// The executable on an X display of its own with a window manager (jwm), so
/// that its main window can really be maximised and minimised. The display
/// is private: a window manager on the shared one would move the other
/// tests' windows.
class GizmolWindowStateTest : public GizmolExecutableTest {
protected:
    void SetUp() override {
        GizmolExecutableTest::SetUp();
        const std::string xvfb = onPath("Xvfb");
        const std::string jwm = onPath("jwm");
        if (xvfb.empty() || jwm.empty()) GTEST_SKIP() << "needs Xvfb and jwm (scripts/packages.sh installs them)";

        // Xvfb picks a free display and writes its number into the pipe.
        int numberPipe[2];
        ASSERT_EQ(pipe(numberPipe), 0);
        const std::string fd = std::to_string(numberPipe[1]);
        xvfb_ = spawn({xvfb, "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        close(numberPipe[1]);
        std::string number;
        pollfd wait{numberPipe[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 20000) > 0 && read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
        close(numberPipe[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        displayName_ = ":" + number;

        display_ = XOpenDisplay(displayName_.c_str());
        ASSERT_NE(display_, nullptr);
        manager_ = spawn({jwm, "-display", displayName_});
        // The manager is up once it names itself on the root window.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (atomList(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK").empty()) {
            ASSERT_LT(Clock::now(), deadline) << "jwm did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        for (pid_t pid : {manager_, xvfb_}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t spawn(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
    }

    /// The program's main window among the manager's clients.
    std::optional<Window> mainWindow(pid_t pid) {
        auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
            for (Atom client : atomList(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST")) {
                Window window = static_cast<Window>(client);
                if (windowProcess(display_, window) != pid) continue;
                const std::string title = windowTitle(display_, window);
                if (title.rfind("Sarnox Gizmol [", 0) == 0) return window;
                // The groups library's first-scan box.
                if (title == "Sarnox Gizmol") pressKeys(display_, window, 0, XK_Return);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }

    /// Asks the manager to add (true) or remove the maximised state.
    void maximize(Window window, bool on) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 1;
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(display_);
    }

    /// Waits until the window's state has (or lacks) the atom.
    bool waitForState(Window window, const char* atom, bool present) {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            if (hasAtom(display_, window, "_NET_WM_STATE", atom) == present) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    /// Ends the program with SIGTERM (the usual close sequence); its wait status.
    /// A program stopped with SIGSTOP gets the signal as it wakes, beside the
    /// window events that reached it while it slept.
    std::optional<int> terminate(pid_t pid) {
        kill(pid, SIGTERM);
        kill(pid, SIGCONT);
        auto deadline = Clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return status;
    }

    /// The size of the window's client area as the X server has it.
    ClientSize clientSize(Window window) {
        XWindowAttributes attributes{};
        XSync(display_, False);
        if (!XGetWindowAttributes(display_, window, &attributes)) return {};
        return {attributes.width, attributes.height};
    }

    /// Waits until the window's client area has the size.
    bool waitForSize(Window window, ClientSize size) {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            if (clientSize(window) == size) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    Display* display_ = nullptr;
    pid_t xvfb_ = 0;
    pid_t manager_ = 0;
};

TEST_F(GizmolWindowStateTest, MaximisedCloseKeepsTheGeometryAndReopensMaximisedMinimisedCloseStoresNone) {
    AppConfig::useFolderForTests(configHome());
    const std::pair<const char*, long> seeded[] = {
        {"/TopFrame/x", 100}, {"/TopFrame/y", 80}, {"/TopFrame/w", 700}, {"/TopFrame/h", 500}};
    for (auto [key, value] : seeded) AppConfig::instance().writeLong(key, value);
    AppConfig::instance().flush();
    AppConfig::useFolderForTests("");

    // Maximised at close: the flag only, the last saved geometry stays. The
    // program sleeps while the manager maximises it, so the end signal and the
    // window's new state reach it together, as on a busy machine.
    pid_t pid = start({});
    ASSERT_NE(pid, 0);
    std::optional<Window> window = mainWindow(pid);
    ASSERT_TRUE(window) << readFile(runFolder() / "gizmol.log");
    kill(pid, SIGSTOP);
    maximize(*window, true);
    EXPECT_TRUE(waitForState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", true));
    std::optional<int> status = terminate(pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    AppConfig::useFolderForTests(configHome());
    EXPECT_TRUE(AppConfig::instance().readBool("/MainWindow/Maximized", false));
    for (auto [key, value] : seeded) EXPECT_EQ(AppConfig::instance().readLong(key, -1), value) << key;
    for (auto [key, value] : seeded) AppConfig::instance().deleteEntry(key);
    AppConfig::instance().flush();
    AppConfig::useFolderForTests("");

    // The next start opens maximised; minimised at close: not maximised, no geometry.
    pid = start({});
    ASSERT_NE(pid, 0);
    window = mainWindow(pid);
    ASSERT_TRUE(window) << readFile(runFolder() / "gizmol.log");
    EXPECT_TRUE(waitForState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", true)) << "opens maximised";
    maximize(*window, false);
    EXPECT_TRUE(waitForState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", false));
    XIconifyWindow(display_, *window, DefaultScreen(display_));
    XFlush(display_);
    EXPECT_TRUE(waitForState(*window, "_NET_WM_STATE_HIDDEN", true));
    status = terminate(pid);
    ASSERT_TRUE(status);
    AppConfig::useFolderForTests(configHome());
    EXPECT_FALSE(AppConfig::instance().readBool("/MainWindow/Maximized", true));
    for (auto [key, value] : seeded) EXPECT_FALSE(AppConfig::instance().hasEntry(key)) << key;
    AppConfig::useFolderForTests("");
}

TEST_F(GizmolWindowStateTest, MainWindowReopensAtTheSizeItWasClosedAtAndMaximisedOverIt) {
    // Resized by the user (through the manager), then closed the usual way.
    const ClientSize chosen{900, 700};
    pid_t pid = start({});
    ASSERT_NE(pid, 0);
    std::optional<Window> window = mainWindow(pid);
    ASSERT_TRUE(window) << readFile(runFolder() / "gizmol.log");
    const ClientSize fitted = clientSize(*window);
    ASSERT_NE(fitted, chosen);
    XResizeWindow(display_, *window, chosen.width, chosen.height);
    XFlush(display_);
    ASSERT_TRUE(waitForSize(*window, chosen)) << clientSize(*window);
    std::optional<int> status = terminate(pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    AppConfig::useFolderForTests(configHome());
    EXPECT_GE(AppConfig::instance().readLong("/TopFrame/w", -1), chosen.width);
    EXPECT_GE(AppConfig::instance().readLong("/TopFrame/h", -1), chosen.height);
    AppConfig::useFolderForTests("");

    // The next start shows that size; closed maximised, it keeps it as the size under the maximised state.
    pid = start({});
    ASSERT_NE(pid, 0);
    window = mainWindow(pid);
    ASSERT_TRUE(window) << readFile(runFolder() / "gizmol.log");
    EXPECT_TRUE(waitForSize(*window, chosen)) << "opened at " << clientSize(*window);
    maximize(*window, true);
    EXPECT_TRUE(waitForState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", true));
    status = terminate(pid);
    ASSERT_TRUE(status);
    AppConfig::useFolderForTests(configHome());
    EXPECT_TRUE(AppConfig::instance().readBool("/MainWindow/Maximized", false));
    AppConfig::useFolderForTests("");

    // Maximised at the third start; restored, it has the size it was left at.
    pid = start({});
    ASSERT_NE(pid, 0);
    window = mainWindow(pid);
    ASSERT_TRUE(window) << readFile(runFolder() / "gizmol.log");
    EXPECT_TRUE(waitForState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", true)) << "opens maximised";
    maximize(*window, false);
    EXPECT_TRUE(waitForState(*window, "_NET_WM_STATE_MAXIMIZED_VERT", false));
    EXPECT_TRUE(waitForSize(*window, chosen)) << "restored to " << clientSize(*window);
    status = terminate(pid);
    ASSERT_TRUE(status);
}

}  // namespace
}  // namespace sarnox::test
