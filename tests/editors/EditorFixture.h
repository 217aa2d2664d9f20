// A small world for the editor windows' tests: a module with one parameter per control kind, scripted file dialogs.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "editors/EditorDesktop.h"
#include "editors/EditorFactory.h"
#include "editors/EditorShell.h"
#include "editors/GUIGeneric.h"
#include "engine/Gizmol.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AppConfig.h"
#include "platform/FileDialogs.h"
#include "support/GuiTestApp.h"
#include "support/StandInEditorShell.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox::test {

/// One parameter of an EditorTestModule.
struct ParameterSpec {
    ParameterWidget widget;
    ParameterType type = ParameterType::Real;
    std::vector<std::string> choices = {};
    std::string name = {};
};

/// A module whose parameters are given by the test (ids 0, 1, ... in the
/// order given, without the processing-mode parameter) and which counts the
/// change notifications it hears per id.
class EditorTestModule : public Gizmol {
public:
    explicit EditorTestModule(const std::vector<ParameterSpec>& specs) {
        setType("test.EditorTestModule");
        capabilities_ = 0;
        std::vector<Parameter*> dropMode;
        getLinkableParameters(dropMode);  // takes the processing-mode parameter out
        for (std::size_t i = 0; i < specs.size(); ++i) addSpec(static_cast<int>(i), specs[i]);
        setName("Editor test");
    }

    /// Adds a parameter after construction (an editor built before has no row for it).
    void addSpec(int id, const ParameterSpec& spec) {
        const std::string name = spec.name.empty() ? "P" + std::to_string(id) : spec.name;
        std::unique_ptr<Parameter> parameter;
        if (spec.type == ParameterType::String)
            parameter = std::make_unique<Parameter>(this, id, name, std::string(), spec.widget, false, std::string(),
                                                    ParameterCurve::Linear);
        else if (spec.type == ParameterType::Boolean)
            parameter = std::make_unique<Parameter>(this, id, name, false, spec.widget, true, ParameterCurve::Linear);
        else
            parameter = std::make_unique<Parameter>(this, id, name, 0.0f, spec.widget, true, "Hz", 2, 0.0f,
                                                    spec.choices.empty() ? 1.0f
                                                                         : static_cast<float>(spec.choices.size() - 1),
                                                    0.01f, ParameterCurve::Linear);
        if (!spec.choices.empty()) parameter->setChoices(spec.choices);
        addParameter(std::move(parameter));
    }

    bool init() override { return allocateChannels(); }
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    void parameterChanged(int id) override {
        Gizmol::parameterChanged(id);
        if (id >= 0) ++notifications[id];
    }

    std::map<int, int> notifications;
};

/// What a scripted file dialog answers.
struct FileChoice {
    /// True when the user confirmed; paths and folder are empty otherwise.
    bool confirmed = false;
    /// The chosen files with their folders, in the dialog's order.
    std::vector<std::string> paths;
    /// The folder the dialog ended in (the chosen files' folder).
    std::string folder;
};

/// File dialogs answered from a script; links recorded instead of opened.
/// Installed as the program's FileDialogs and the editors' desktop while it lives.
class ScriptedDesktop : public EditorDesktop, public FileDialogs {
public:
    ScriptedDesktop() : previous_(EditorDesktop::install(this)), previousDialogs_(FileDialogs::install(this)) {}
    ~ScriptedDesktop() override {
        FileDialogs::install(previousDialogs_);
        EditorDesktop::install(previous_);
    }

    bool chooseFolder(const std::string& message, const std::string& defaultFolder, std::string& folder) override {
        std::vector<std::string> paths;
        if (!chooseFiles(FileDialogKind::Open, message, defaultFolder, std::string(), paths)) return false;
        folder = paths.front();
        return true;
    }
    bool chooseFiles(FileDialogKind, const std::string& message, const std::string& folder,
                     const std::string& wildcard, std::vector<std::string>& paths) override {
        const FileChoice choice = answer(message, folder, wildcard);
        if (!choice.confirmed || choice.paths.empty()) return false;
        paths = choice.paths;
        return true;
    }
    bool openLink(const std::string& url) override {
        openedLinks.push_back(url);
        return true;
    }

    /// The next answers, in order (an answer not confirmed cancels); none left cancels.
    std::deque<FileChoice> answers;
    /// Per dialog opened: its message, start folder and wildcard.
    std::vector<std::string> messages, folders, wildcards;
    std::vector<std::string> openedLinks;

private:
    FileChoice answer(const std::string& message, const std::string& folder, const std::string& wildcard) {
        messages.push_back(message);
        folders.push_back(folder);
        wildcards.push_back(wildcard);
        if (answers.empty()) return FileChoice();
        FileChoice next = answers.front();
        answers.pop_front();
        return next;
    }
    EditorDesktop* previous_;
    FileDialogs* previousDialogs_;
};

/// Per test: a configuration in a temporary folder, the DSP settings, the
/// editor factory, recorded boxes and scripted file dialogs, and a stand-in
/// of the shell whose window editors belong to and centre on.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig::useFolderForTests((dir_.path() / "config").string());
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        GizmolEditorFactory::install(&EditorFactory::instance());
        notifier_ = std::make_unique<RecordingNotifier>();
        top_ = new wxFrame(nullptr, wxID_ANY, "Top", wxPoint(200, 150), wxSize(800, 600));
        top_->Show();
        shell_.parent = top_;
        MediaPool::instance().unloadAll();
    }

    void TearDown() override {
        modules_.clear();
        MediaPool::instance().unloadAll();
        shell_.parent = nullptr;
        top_->Destroy();
        pumpEvents(20);
        notifier_.reset();
        GizmolEditorFactory::install(nullptr);
        AppConfig::useFolderForTests("");
    }

    /// A module of the fixture's (deleted at the end of the test).
    EditorTestModule& makeModule(const std::vector<ParameterSpec>& specs) {
        modules_.push_back(std::make_unique<EditorTestModule>(specs));
        return *modules_.back();
    }

    /// Opens the module's editor the way a double click does and returns it.
    GUIGeneric& openEditor(Gizmol& module, bool shown = true) {
        module.showGui(true);
        if (!shown) module.showGui(false);
        auto* editor = dynamic_cast<GUIGeneric*>(module.getGuiWindow());
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    /// One GUI idle broadcast, as the main window's idle handler runs it.
    static void idle() { GuiIdleGenerator::instance().idle(); }

    /// The control of the parameter as its type.
    template <typename Control>
    static Control& control(GUIGeneric& editor, int parameterId) {
        auto* found = dynamic_cast<Control*>(editor.controlOf(parameterId));
        EXPECT_NE(found, nullptr) << "parameter " << parameterId;
        return *found;
    }

    /// Sends a command event from the control as the toolkit does when the user acts.
    static void send(wxWindow& control, wxEventType type, int value = 0) {
        wxCommandEvent event(type, control.GetId());
        event.SetEventObject(&control);
        event.SetInt(value);
        control.GetEventHandler()->ProcessEvent(event);
    }

    TempDir dir_;
    std::unique_ptr<RecordingNotifier> notifier_;
    ScriptedDesktop desktop_;
    StandInEditorShell shell_;
    wxFrame* top_ = nullptr;
    std::vector<std::unique_ptr<EditorTestModule>> modules_;
};

}  // namespace sarnox::test
