// Every dialog and tool window as it opens: it fits a 1024 x 768 screen, its title is not cut, and each number,
// value and label in it is shown whole (its control at least as large as the control needs for that text, and not
// cut off by the windows it lies in).
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/Preferences.h"
#include "app/PreferencesDialog.h"
#include "editors/EditorFactory.h"
#include "editors/GroupConfigDialog.h"
#include "editors/LearnDialog.h"
#include "editors/MidiSequencerGUI.h"
#include "editors/ModuleEditor.h"
#include "editors/OwnEditors.h"
#include "editors/PlayListGridFrame.h"
#include "editors/PolyphonyConfigDialog.h"
#include "editors/VirtualParametersDialog.h"
#include "engine/GizmolEditorFactory.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "factory/CatalogRecord.h"
#include "io/mediapool/MediaPool.h"
#include "midi/MIDICCSource.h"
#include "midi/MidiSequencer.h"
#include "patchbay/GLObject.h"
#include "patchbay/Patchbay.h"
#include "patchbay/Scene.h"
#include "platform/AppConfig.h"
#include "ShellFixture.h"
#include "vst/GizmolVST.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

// The window's outer size, frame included, is compared with these limits.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
/// What a window manager's title bar takes beside the title: its buttons and margins.
constexpr int kTitleBarButtonsWidth = 100;

// Builds the name used in failure messages: the class name plus what the control shows, which is
// the value of a text control, the number of a spin control, or the label of any other control.
std::string describe(const wxWindow& control) {
    std::ostringstream out;
    out << wxString(control.GetClassInfo()->GetClassName()).utf8_string();
    if (auto* text = dynamic_cast<const wxTextCtrl*>(&control)) out << " \"" << text->GetValue().utf8_string() << '"';
    else if (auto* spin = dynamic_cast<const wxSpinCtrl*>(&control)) out << " " << spin->GetValue();
    else out << " \"" << control.GetLabel().utf8_string() << '"';
    return out.str();
}

/// The size a control needs to show its text whole, or nothing for a control
/// without text of its own.
std::optional<wxSize> neededSize(wxWindow& control) {
    // The width is taken from the widest of the minimum, the maximum and the current value. For a
    // range of 0 to 127 showing 5, this is the width of "127". The toolkit then widens it to the
    // whole control, arrows included.
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(&control)) {
        // Any number of the range, as the arrows may reach it.
        int widest = 0;
        for (int value : {spin->GetMin(), spin->GetMax(), spin->GetValue()})
            widest = std::max(widest, spin->GetTextExtent(wxString::Format("%d", value)).x);
        return wxSize(spin->GetSizeFromTextSize(widest).x, spin->GetBestSize().y);
    }
    if (auto* text = dynamic_cast<wxTextCtrl*>(&control)) {
        // A multi-line text control can wrap or scroll, so its width is not checked.
        if (text->IsMultiLine()) return std::nullopt;
        // A single-line text control must fit its current value. The height comes from the
        // toolkit's best size.
        return wxSize(text->GetSizeFromTextSize(text->GetTextExtent(text->GetValue()).x).x, text->GetBestSize().y);
    }
    // For a choice or combo box, the toolkit's best size is taken as what the control needs.
    if (dynamic_cast<wxChoice*>(&control) || dynamic_cast<wxComboBox*>(&control)) return control.GetBestSize();
    if (auto* button = dynamic_cast<wxButton*>(&control)) {
        // A button without a label, such as a bitmap button, is not checked.
        if (button->GetLabel().empty()) return std::nullopt;
        // A button of the same border as small as the toolkit lets its label be.
        auto* probe = new wxButton(button->GetParent(), wxID_ANY, button->GetLabel(), wxDefaultPosition,
                                   wxDefaultSize, wxBU_EXACTFIT | (button->GetWindowStyleFlag() & wxBORDER_MASK));
        // The probe uses the button's font, parent and border bits, and its exact-fit style drops
        // the toolkit's default minimum width. So only the room the label needs is demanded, and
        // it is destroyed once measured.
        probe->SetFont(button->GetFont());
        const wxSize size = probe->GetBestSize();
        probe->Destroy();
        return size;
    }
    if (dynamic_cast<wxStaticText*>(&control) || dynamic_cast<wxCheckBox*>(&control) ||
        dynamic_cast<wxRadioButton*>(&control) || dynamic_cast<wxToggleButton*>(&control)) {
        // An empty label needs no room, so the control is skipped.
        if (control.GetLabel().empty()) return std::nullopt;
        return control.GetBestSize();
    }
    // Any other kind of control has no text check.
    return std::nullopt;
}

/// Whether the window's parents, up to its top-level window or a scrolled
/// window, show all of it.
bool wholeInParents(wxWindow& control, std::string& cutBy) {
    // Walks from the control up to its top-level window. At each step it checks that the current
    // window's rectangle, which is in its parent's client coordinates, lies within the parent's
    // client area.
    for (wxWindow* window = &control; !window->IsTopLevel(); window = window->GetParent()) {
        wxWindow* parent = window->GetParent();
        // Inside a scrolled window, the content may be larger than the view and reached by
        // scrolling, so the walk stops there and counts the control as whole.
        if (!parent || dynamic_cast<wxScrollHelperBase*>(parent)) return true;
        const wxRect inside(parent->GetClientSize());
        // A hidden ancestor is not checked, but the walk goes on past it to the parents above.
        if (window->IsShown() && !inside.Contains(window->GetRect())) {
            std::ostringstream out;
            out << describe(*window) << " at " << window->GetRect().x << "," << window->GetRect().y << " "
                << window->GetRect().width << "x" << window->GetRect().height << " in "
                << wxString(parent->GetClassInfo()->GetClassName()).utf8_string() << " of " << inside.width << "x"
                << inside.height;
            // For example: wxButton "OK" at 300,10 80x25 in wxPanel of 350x30.
            cutBy = out.str();
            return false;
        }
    }
    return true;
}

// Depth first. A hidden window is skipped together with everything inside it. Top-level children,
// such as dialogs owned by the window, are skipped because they are checked as windows of their
// own.
void collectControls(wxWindow& window, std::vector<wxWindow*>& controls) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) continue;
        controls.push_back(child);
        collectControls(*child, controls);
    }
}

/// A property sheet's labels are drawn left of its splitter, after the margin
/// and a few pixels of their own.
constexpr int kPropertyLabelPadding = 8;

/// Shows the window as it opens and checks it: no larger than the screen,
/// wide enough for its title, every text shown whole.
void expectShownWhole(wxTopLevelWindow& window) {
    // The earlier visibility is noted so that a window the test had to show is hidden again at the
    // end.
    const bool wasShown = window.IsShown();
    window.Show();
    // Pending events are run before any size is read, so the sizes measured are those after the
    // window has opened.
    pumpEvents(100);
    const std::string title = window.GetTitle().utf8_string();
    SCOPED_TRACE("window \"" + title + "\"");

    const wxSize size = window.GetSize();
    EXPECT_LE(size.x, kScreenWidth) << "too wide for the screen";
    EXPECT_LE(size.y, kScreenHeight) << "too high for the screen";
    // Only a window with a caption has a title bar whose title could be cut.
    if (window.HasFlag(wxCAPTION)) {
        wxFont titleFont = window.GetFont().Bold();
        int titleWidth = 0;
        int titleHeight = 0;
        // The title is measured in the window's own font made bold.
        window.GetTextExtent(window.GetTitle(), &titleWidth, &titleHeight, nullptr, nullptr, &titleFont);
        // The demand is capped at the screen width. A title of 980 pixels would need 1080, so it
        // asks for only 1024, and a window as wide as the screen passes.
        EXPECT_GE(size.x, std::min(titleWidth + kTitleBarButtonsWidth, kScreenWidth)) << "the title is cut";
    }

    // The controls are collected once and then checked in two passes: first every control's size
    // and clipping, then the labels of property sheets.
    std::vector<wxWindow*> controls;
    collectControls(window, controls);
    for (wxWindow* control : controls) {
        const std::optional<wxSize> needed = neededSize(*control);
        if (!needed) continue;
        const wxSize actual = control->GetSize();
        // Each control must be at least as large as its text needs, in both directions, and must
        // not be cut by any parent.
        EXPECT_GE(actual.x, needed->x) << describe(*control) << " is too narrow for its text";
        EXPECT_GE(actual.y, needed->y) << describe(*control) << " is too low for its text";
        std::string cutBy;
        EXPECT_TRUE(wholeInParents(*control, cutBy)) << describe(*control) << " is cut: " << cutBy;
    }
    // Property-sheet labels are not windows of their own, so they are checked against the
    // splitter. With a margin of 16 and a label 70 pixels wide, the splitter must be at 94 or
    // further right.
    for (wxWindow* control : controls) {
        auto* sheet = dynamic_cast<wxPropertyGrid*>(control);
        if (!sheet) continue;
        for (wxPropertyGridIterator it = sheet->GetIterator(); !it.AtEnd(); ++it) {
            const wxString label = (*it)->GetLabel();
            const int needed = sheet->GetMarginWidth() + sheet->GetTextExtent(label).x + kPropertyLabelPadding;
            EXPECT_LE(needed, sheet->GetSplitterPosition()) << "the label \"" << label.utf8_string() << "\" is cut";
        }
    }
    // A window that was hidden before the check is hidden again.
    if (!wasShown) window.Hide();
}

// Declared ahead so that WindowCase can take the fixture by reference.
class WindowSizesTest;

/// One window of the program and how the user opens it.
struct WindowCase {
    // Becomes the suffix of the test's name and is printed for the parameter.
    const char* name;
    // Opens the window and returns it, or returns nullptr, which fails the test at its first
    // assertion.
    std::function<wxTopLevelWindow*(WindowSizesTest&)> open;
};

// Googletest uses this to print the case by its name instead of its bytes.
void PrintTo(const WindowCase& window, std::ostream* out) { *out << window.name; }

class WindowSizesTest : public ShellFixture, public ::testing::WithParamInterface<WindowCase> {
public:
    // The base fixture is set up first. The media pool is then emptied so that nothing loaded by
    // an earlier test remains. The main window is made, registered as the main and top window,
    // initialized and shown, and the editor factories are installed before any editor is opened.
    void SetUp() override {
        ShellFixture::SetUp();
        MediaPool::instance().unloadAll();
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        wxTheApp->SetTopWindow(window_);
        window_->initialize();
        window_->Show();
        GizmolEditorFactory::install(&EditorFactory::instance());
        registerOwnEditors(EditorFactory::instance());
        pumpEvents();
    }

    // Undoes the setup in reverse order. Pending events are run after the owned objects are
    // destroyed, and the editor factory is removed before the main window is closed.
    void TearDown() override {
        // Before the modules they show.
        for (wxWindow* dialog : dialogs_) delete dialog;
        dialogs_.clear();
        modules_.clear();
        plugins_.clear();
        pumpEvents(20);
        GizmolEditorFactory::install(nullptr);
        closeMainWindow(window_);
        guiApp().setMainWindow(nullptr);
        MediaPool::instance().unloadAll();
        ShellFixture::TearDown();
    }

    GizmolMainWindow& main() { return *window_; }
    // The root group of the main window's document. Modules placed here belong to the document,
    // not to the fixture.
    GizmolGroup& root() { return *window_->getDocument()->getRootGroup(); }

    /// A dialog the test made; destroyed after the test.
    template <typename Dialog>
    Dialog* keep(Dialog* dialog) {
        // The fixture deletes every kept dialog in TearDown.
        dialogs_.push_back(dialog);
        return dialog;
    }

    /// A module of the type, as the palette places it (inside `group` when given).
    Gizmol& module(const std::string& typeId, GizmolGroup* group = nullptr) {
        // If a group is given, the group takes the module. Otherwise the fixture keeps it in
        // modules_ until TearDown.
        std::unique_ptr<Gizmol> made = Factory::instance().createGizmol(typeId, "");
        EXPECT_NE(made, nullptr) << typeId;
        if (group) return *group->addChild(std::move(made));
        modules_.push_back(std::move(made));
        return *modules_.back();
    }

    /// A group inside the layout's root with a module inside it.
    GizmolGroup& group() {
        // The group is placed in the root under the name "Voice", with one oscillator inside, so
        // the group dialogs have a module and parameters to list.
        auto made = std::make_unique<GizmolGroup>(&root());
        made->setName("Voice");
        auto* group = static_cast<GizmolGroup*>(root().addChild(std::move(made)));
        module("com.sarnox.Oscillator", group);
        return *group;
    }

    /// The frame of the module's editor, opened as a double click opens it.
    wxTopLevelWindow* editorOf(Gizmol& module) {
        // The editor is opened and events are run so it is built before it is looked up. The
        // result is null if the module's window is not a ModuleEditor.
        module.showGui(true);
        pumpEvents(20);
        auto* editor = dynamic_cast<ModuleEditor*>(module.getGuiWindow());
        EXPECT_NE(editor, nullptr) << module.getType();
        return editor ? editor->frame() : nullptr;
    }

    /// A tool window of the main window, by its name.
    wxTopLevelWindow* toolWindow(const char* name) {
        // The search covers only windows below the main window.
        return dynamic_cast<wxTopLevelWindow*>(wxWindow::FindWindowByName(name, window_));
    }

    /// A module of one of the tree's test plug-ins (the `kind` of tests/fixtures).
    GizmolVST& plugin(const std::string& kind, const std::string& name) {
        // What the plug-in prints while it initializes is captured and dropped, so it does not mix
        // with the test output.
        auto made = std::make_unique<GizmolVST>("TGan", kind, "Sarnox Tests", testPluginPath(kind));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(made->init()) << kind;
        testing::internal::GetCapturedStdout();
        made->setName(name);
        plugins_.push_back(std::move(made));
        return *plugins_.back();
    }

private:
    // Owned by the main window's closing in TearDown, not deleted here.
    GizmolMainWindow* window_ = nullptr;
    // Deleted in TearDown before the modules and plug-ins are released.
    std::vector<wxWindow*> dialogs_;
    std::vector<std::unique_ptr<GizmolVST>> plugins_;
    std::vector<std::unique_ptr<Gizmol>> modules_;
};

// Runs once for each entry of kWindows.
TEST_P(WindowSizesTest, FitsTheScreenAndShowsEveryTextWhole) {
    wxTopLevelWindow* window = GetParam().open(*this);
    ASSERT_NE(window, nullptr);
    expectShownWhole(*window);
}

// Each entry opens its window as the user would. Dialogs are built directly and kept. Tool windows
// are looked up by name, after their menu command when one is needed. Module editors are opened
// through showGui.
const WindowCase kWindows[] = {
    {"GroupProperties", [](WindowSizesTest& t) -> wxTopLevelWindow* {
         return t.keep(new GroupConfigDialog(&t.main(), t.group()));
     }},
    {"Polyphony", [](WindowSizesTest& t) -> wxTopLevelWindow* {
         return t.keep(new PolyphonyConfigDialog(&t.main(), t.module("com.sarnox.Oscillator")));
     }},
    {"ExportedParameters", [](WindowSizesTest& t) -> wxTopLevelWindow* {
         return t.keep(new VirtualParametersDialog(&t.main(), t.group()));
     }},
    {"MidiLearn", [](WindowSizesTest& t) -> wxTopLevelWindow* {
         // The learn dialog needs a controller source and a parameter. If either is missing,
         // nullptr is returned and the test fails at its assertion.
         auto* source = dynamic_cast<MIDICCSource*>(&t.module("com.sarnox.MIDICCToParams"));
         Gizmol& target = t.module("com.sarnox.Oscillator");
         std::vector<Parameter*> parameters;
         target.getParameters(parameters);
         if (!source || parameters.empty()) return nullptr;
         return t.keep(new LearnDialog(&t.main(), *parameters.front(), *source));
     }},
    {"Preferences", [](WindowSizesTest& t) -> wxTopLevelWindow* {
         // Built without a parent, from the preferences read from the application's configuration.
         return t.keep(new PreferencesDialog(nullptr, readPreferences(AppConfig::instance())));
     }},
    {"ParameterLinks", [](WindowSizesTest& t) {
         // The menu command is sent first, and the tool window is then looked up by name.
         t.main().ProcessCommand(idParameters);
         return t.toolWindow("ParameterPoolGUI");
     }},
    {"Palette", [](WindowSizesTest& t) { return t.toolWindow("Palette"); }},
    {"GroupManager", [](WindowSizesTest& t) { return t.toolWindow("CatalogGUI"); }},
    {"MediaPool", [](WindowSizesTest& t) {
         t.main().ProcessCommand(idMediaPool);
         return t.toolWindow("MediaPool");
     }},
    {"Sequencer", [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.MidiStepSequencer")); }},
    {"Playlist", [](WindowSizesTest& t) -> wxTopLevelWindow* {
         Gizmol& module = t.module("com.sarnox.MidiStepSequencer");
         wxTopLevelWindow* sequencer = t.editorOf(module);
         if (!sequencer) return nullptr;
         // Presses the sequencer's play-list button by sending its button event to the editor
         // frame. The events are then run before the play-list window is taken from the editor.
         wxCommandEvent press(wxEVT_BUTTON, MidiSequencerGUI::EditPlayListButton);
         press.SetEventObject(sequencer);
         sequencer->ProcessWindowEvent(press);
         pumpEvents(20);
         auto* editor = dynamic_cast<MidiSequencerGUI*>(module.getGuiWindow());
         return editor ? editor->playListWindow() : nullptr;
     }},
    {"GenericPluginEditorWithALongTitle", [](WindowSizesTest& t) {
         // The long name tests the title check against a window whose rows are narrower than its
         // title.
         return t.editorOf(t.plugin("gain", "Gain of the test plug-ins, with a title longer than its rows"));
     }},
    {"PluginsOwnEditor", [](WindowSizesTest& t) {
         // Sets the programs of the test plug-in of kind "editor" before that plug-in is made and
         // its editor opened.
         TestPluginControl control("editor");
         control.setPrograms({"Slow warm pad", "Cold"}, 0, 0);
         GizmolVST& plugin = t.plugin("editor", "Editor");
         plugin.showGui(true);
         pumpEvents(20);
         // The plug-in's own editor window is itself the top-level window, so no frame is asked
         // for.
         return dynamic_cast<wxTopLevelWindow*>(plugin.getGuiWindow());
     }},
    {"ClipEditor", [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.Clip")); }},
    {"CounterEditor", [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.Counter")); }},
    {"VariableEditor", [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.Variable")); }},
    {"FrequencyVariableEditor",
     [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.FrequencyVariable")); }},
    {"MagnitudeVariableEditor",
     [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.MagnitudeVariable")); }},
    {"ParameterModulatorEditor",
     [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.ParameterModulator")); }},
    {"MixerEditor", [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.Mixer")); }},
    {"ParticleArpeggiatorEditor",
     [](WindowSizesTest& t) { return t.editorOf(t.module("com.sarnox.MidiParticleArpegiator")); }},
};

// Each instance is named after its case, for example
// EveryWindow/WindowSizesTest.FitsTheScreenAndShowsEveryTextWhole/Palette.
INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowSizesTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

/// Checks each dialog the code under test shows modally while it is up, then
/// cancels it.
class CheckEveryModalDialog : public wxModalDialogHook {
public:
    // The hook is registered for exactly the object's lifetime, so only dialogs opened while it
    // exists are checked.
    CheckEveryModalDialog() { Register(); }
    ~CheckEveryModalDialog() override { Unregister(); }
    std::vector<std::string> titles;

protected:
    // Records the title and checks the dialog. Returning wxID_CANCEL instead of wxID_NONE keeps
    // the dialog from running modally, and its ShowModal returns that value, so the test never
    // waits for a user.
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        expectShownWhole(*dialog);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Modal questions cannot be opened directly, so the commands that ask them are run with a hook
// that checks each dialog as it appears.
TEST_F(WindowSizesTest, TheQuestionsOfTheExportAndLearnCommandsFitAndShowEveryTextWhole) {
    // The exported-parameters dialog's questions about a row
    GizmolGroup& voice = group();
    auto* exports = keep(new VirtualParametersDialog(&main(), voice));
    wxTreeCtrl& tree = exports->tree();
    wxTreeItemIdValue modules;
    const wxTreeItemId oscillator = tree.GetFirstChild(tree.GetRootItem(), modules);
    wxTreeItemIdValue parameters;
    const wxTreeItemId first = tree.GetFirstChild(oscillator, parameters);
    // The voice's first module is the oscillator, and its first parameter is selected so that the
    // add command has a parameter to export.
    ASSERT_TRUE(first.IsOk());
    tree.SelectItem(first);
    // Adds the selected parameter, which gives the list a row 0 for the rename and GUI-control
    // commands to act on.
    exports->onAdd();
    exports->list().SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Installed only here, so the dialogs opened before this point are not recorded.
    CheckEveryModalDialog dialogs;
    exports->onRename();
    exports->onGuiControl();

    // The patchbay's choice of the controller a parameter learns from
    auto* patchbay = dynamic_cast<Patchbay*>(main().getPatchbay());
    ASSERT_NE(patchbay, nullptr);
    Gizmol& target = module("com.sarnox.Oscillator", &root());
    module("com.sarnox.MIDICCToParams", &root()).setName("Keys");
    // A name longer than the others, so the device choice must widen to show it.
    module("com.sarnox.MIDICCToParams", &root()).setName("Pads with a longer name than the others");
    patchbay->rebuildScene();
    patchbay->getScene()->deselectAll();
    std::vector<GLObject*> bodies;
    patchbay->getScene()->collectObjectsOf(&target, bodies);
    ASSERT_FALSE(bodies.empty());
    // The learn command acts on the selection, so only the oscillator's body is selected before
    // the menu event is sent.
    bodies.front()->setSelected(true);
    wxCommandEvent learn(wxEVT_MENU, Patchbay::idLearnFirst);
    learn.SetEventObject(patchbay);
    patchbay->ProcessWindowEvent(learn);

    // Exactly one dialog per command is expected, in the order the commands ran.
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Rename", "GUI Control Selection", "Select MIDI device"}));
}

TEST_F(WindowSizesTest, EveryBuiltInModulesGenericEditorFitsAndShowsEveryTextWhole) {
    int opened = 0;
    for (const CatalogRecord& record : Factory::instance().allRecords()) {
        // rfind with position 0 tests for the prefix: only the built-in types are opened.
        if (record.typeId.rfind("com.sarnox.", 0) != 0) continue;
        Gizmol& made = module(record.typeId);
        // Each module is still made, but only those with a generic editor are opened and checked.
        if (made.getGuiKind() != GuiKind::Generic) continue;
        SCOPED_TRACE(record.typeId);
        wxTopLevelWindow* editor = editorOf(made);
        ASSERT_NE(editor, nullptr);
        expectShownWhole(*editor);
        ++opened;
    }
    // More than 50 editors must have been checked, so a catalog that yields few or no generic
    // editors cannot pass unnoticed.
    EXPECT_GT(opened, 50);
}

}  // namespace
}  // namespace sarnox::test
