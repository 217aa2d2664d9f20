// Pieces of the plug-in editor tests: scripted file dialogs, an editor window without a display, and a fixed idle clock.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/GizmolEditorFactory.h"
#include "platform/FileDialogs.h"
#include "vst/GizmolVST.h"
#include "vst/VstEditorWindow.h"

namespace sarnox::test {

/// File dialogs answered from a script: each answer is the chosen paths, an
/// empty list cancels (as does an empty script). Records what was asked and
/// on which thread. Installed while it lives.
class ScriptedFileDialogs : public FileDialogs {
public:
    struct Asked {
        bool folder = false;
        FileDialogKind kind = FileDialogKind::Open;
        std::string message;
        std::string startFolder;
        std::string wildcard;
        std::thread::id thread;
    };

    ScriptedFileDialogs() : previous_(FileDialogs::install(this)) {}
    ~ScriptedFileDialogs() override { FileDialogs::install(previous_); }

    std::deque<std::vector<std::string>> answers;
    std::vector<Asked> asked;

    bool chooseFolder(const std::string& message, const std::string& defaultFolder, std::string& folder) override {
        asked.push_back({true, FileDialogKind::Open, message, defaultFolder, "", std::this_thread::get_id()});
        std::vector<std::string> paths = next();
        if (paths.empty()) return false;
        folder = paths.front();
        return true;
    }
    bool chooseFiles(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                     const std::string& wildcard, std::vector<std::string>& paths) override {
        asked.push_back({false, kind, message, defaultFolder, wildcard, std::this_thread::get_id()});
        paths = next();
        return !paths.empty();
    }

private:
    std::vector<std::string> next() {
        if (answers.empty()) return {};
        std::vector<std::string> paths = answers.front();
        answers.pop_front();
        return paths;
    }
    FileDialogs* previous_;
};

/// An editor window without a display: it keeps what the module asks of it.
/// Its strip is kStripHeight high, on purpose not the height a real window's
/// strip happens to have.
class ScriptedEditorWindow : public VstEditorWindow {
public:
    static constexpr int kStripHeight = 37;

    explicit ScriptedEditorWindow(const Geometry& rect) { rect_ = rect; }

    int getWidth() override { return static_cast<int>(rect_.w); }
    int getHeight() override { return static_cast<int>(rect_.h); }
    int getX() override { return static_cast<int>(rect_.x); }
    int getY() override { return static_cast<int>(rect_.y); }
    void show(bool show) override { shown_ = show; }
    void setTitle(const std::string& text) override { title = text; }

    int toolStripHeight() override { return kStripHeight; }
    std::uintptr_t editorParentHandle() override { return 0; }
    void setEditorSize(int width, int height) override { editorSize = {width, height}; }
    void setFrameClientSize(int width, int height) override { clientSize = {width, height}; }
    void clearPrograms() override {
        programs.clear();
        selected = -1;
        selectFirst_ = true;
    }
    void appendProgram(const std::string& name) override {
        programs.push_back(name);
        if (selectFirst_) {
            selected = static_cast<int>(programs.size()) - 1;
            selectFirst_ = false;
        }
    }
    int programCount() override { return static_cast<int>(programs.size()); }
    int selectedProgram() override { return selected; }
    void selectProgram(int index) override { selected = index >= 0 && index < programCount() ? index : -1; }
    void enablePrograms(bool enabled) override { programsEnabled = enabled; }

    std::string title;
    std::pair<int, int> editorSize{-1, -1};
    std::pair<int, int> clientSize{-1, -1};
    std::vector<std::string> programs;
    int selected = -1;
    bool programsEnabled = true;

private:
    bool selectFirst_ = true;
};

/// Gives a plug-in module of GUI kind Own a ScriptedEditorWindow (of the
/// outer size for the plug-in's editor), any other module the editor made by
/// `other` (none when empty). Installed while it lives.
class ScriptedEditorFactory : public GizmolEditorFactory {
public:
    ScriptedEditorFactory() { GizmolEditorFactory::install(this); }
    ~ScriptedEditorFactory() override { GizmolEditorFactory::install(nullptr); }

    std::unique_ptr<GizmolGUI> createEditor(Gizmol& module) override {
        ++made;
        auto* plugin = dynamic_cast<GizmolVST*>(&module);
        if (!plugin || module.getGuiKind() != GuiKind::Own) return other ? other(module) : nullptr;
        const ERect& r = plugin->getEditorRect();
        return std::make_unique<ScriptedEditorWindow>(
            Geometry(0, 0, static_cast<float>(r.right - r.left + VstEditorWindow::kFrameExtraWidth),
                     static_cast<float>(ScriptedEditorWindow::kStripHeight + r.bottom - r.top +
                                        VstEditorWindow::kFrameExtraHeight)));
    }

    int made = 0;
    std::function<std::unique_ptr<GizmolGUI>(Gizmol&)> other;
};

/// A plug-in's file-selector record, titled "Pick one".
struct FileSelectRecord {
    explicit FileSelectRecord(std::int32_t command) {
        std::memset(&select, 0, sizeof select);
        select.command = command;
        std::strcpy(select.title, "Pick one");
    }
    VstFileSelect select;
};

/// A clock the tests move by hand, for the idle limiters.
struct ManualClock {
    static double& seconds() {
        static double value = 0.0;
        return value;
    }
    static double now() { return seconds(); }

    ManualClock() {
        seconds() = 100.0;
        GizmolVST::setIdleTimeSourceForTests(&ManualClock::now);
    }
    ~ManualClock() { GizmolVST::setIdleTimeSourceForTests(nullptr); }
    void advance(double by) { seconds() += by; }
};

}  // namespace sarnox::test
