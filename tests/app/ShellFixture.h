// A small world for the shell's in-process GUI tests: own configuration and base directory, engine singletons up.
#pragma once

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include <gtest/gtest.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/NonGuiIdleGenerator.h"
#include "engine/ParameterPool.h"
#include "engine/ProcessingStopRequest.h"
#include "engine/StaticDSP.h"
#include "factory/Factory.h"
#include "factory/XmlPlatform.h"
#include "patchbay/Skin.h"
#include "platform/AppConfig.h"
#include "support/GuiTestApp.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox::test {

/// Per test: a configuration in a temporary folder naming a base directory
/// copied from the tree's data, the DSP settings, the XML parser, the module
/// factory and a device manager without audio devices (the system timer
/// drives), and a notifier that records boxes. Everything is released after.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The user's own folders stay out of reach: HOME and the XDG data and
        // state folders point into the test's folder.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            const char* value = std::getenv(name);
            savedEnvironment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            fs::create_directories(dir_.path() / name);
            ::setenv(name, (dir_.path() / name).c_str(), 1);
        }
        fs::copy(GIZMOL_DATA_DIR, base(), fs::copy_options::recursive);
        AppConfig::useFolderForTests((dir_.path() / "config").string());
        AppConfig::instance().writeString("/base_dir", base());
        // An empty plug-in folder whose scan is already cached: the plug-in
        // factory starts without a scan and without its report box.
        fs::create_directories(dir_.path() / "plugins");
        AppConfig::instance().writeString("/VST/Path", (dir_.path() / "plugins").string());
        for (const char* cache : {"vst.cache", "vstfilelist.cache"}) std::ofstream(fs::path(base()) / cache);
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        XmlPlatform::initialize();
        Factory::instance();
        Skin::instance().load("default");
        DeviceManager::instance().setAudioDeviceSource(
            std::make_unique<ListedDeviceSource>(std::vector<ListedDevice>{}));
        DeviceManager::instance().init();
        notifier_ = std::make_unique<RecordingNotifier>();
        ProcessingStopRequest::take();
    }

    void TearDown() override {
        pumpEvents(20);
        DeviceManager::instance().stop();
        notifier_.reset();
        Factory::release();
        ParameterPool::instance().clear();
        DeviceManager::release();
        XmlPlatform::terminate();
        AppConfig::useFolderForTests(std::string());
        guiApp().fileAnswers.clear();
        guiApp().offeredNames.clear();
        for (const auto& [name, value] : savedEnvironment_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

    std::string base() const { return (dir_.path() / "base").string(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

    /// Writes a text file and returns its path.
    std::string writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }

    /// The demo layout of the base directory.
    std::string demo() const { return base() + "/layouts/demo.gizmol"; }

    RecordingNotifier& notifier() { return *notifier_; }

    TempDir dir_;
    std::unique_ptr<RecordingNotifier> notifier_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

/// Closes a main window a test made, its layout's changes dropped (so that no
/// question to save them comes), and lets the toolkit finish with it. Null:
/// nothing to close.
inline void closeMainWindow(GizmolMainWindow* window) {
    if (!window) return;
    window->getDocument()->getRootGroup()->setModified(false);
    window->Close(true);
    pumpEvents();
}

/// Presses Ctrl+key over the main window's patchbay as the user does: through
/// the X server, the toolkit's key handling and the window's accelerators,
/// with the patchbay holding the focus, as after a click on it.
inline void pressControlOverPatchbay(wxWindow& mainWindow, char key) {
    mainWindow.Raise();
    wxWindow* patchbay = wxWindow::FindWindowByName("Patchbay", &mainWindow);
    ASSERT_NE(patchbay, nullptr);
    patchbay->SetFocus();
    pumpEvents(100);
    const wxRect area = patchbay->GetScreenRect();
    wxUIActionSimulator keys;
    keys.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
    pumpEvents(50);
    keys.Char(key, wxMOD_CONTROL);
}

/// Handles events until the condition holds (false after timeoutMs), then a
/// little longer: a second dispatch of the same key would come then.
template <typename Condition>
bool waitWhileHandlingEvents(Condition condition, long timeoutMs = 30000) {
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > timeoutMs) return false;
        pumpEvents(20);
    }
    pumpEvents(200);
    return true;
}

/// A group file: a layout whose root group has channels of its own.
inline const char* groupFileText() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
           "<BoardLayout>\n"
           "\t<GizmolGroup id=\"UID_900\" displayName=\"A group\" zoom=\"1\" processingMode=\"process\""
           " version=\"1.0\">\n"
           "\t\t<Channel index=\"0\" name=\"Sample Input Channel 1\" direction=\"input\" type=\"samples\"/>\n"
           "\t\t<Channel index=\"0\" name=\"Sample Output Channel 1\" direction=\"output\" type=\"samples\"/>\n"
           "\t</GizmolGroup>\n"
           "</BoardLayout>\n";
}

}  // namespace sarnox::test
