// The generic module editor under Xvfb: rows, user edits into parameters, refreshes at idle, size, place and hiding.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/button.h>

#include "EditorFixture.h"
#include "editors/FileSelectorPanel.h"
#include "editors/GUIToggle.h"
#include "support/TestAudioFiles.h"
#include "support/WindowManagerOnDisplay.h"

namespace sarnox::test {
namespace {

using W = ParameterWidget;
using T = ParameterType;

class GenericEditorTest : public EditorFixture {};

// The result of the read is ignored, so a failed read gives "" here and 0 in floatOf.
std::string textOf(const Parameter& parameter) {
    std::string text;
    parameter.getString(text);
    return text;
}

float floatOf(const Parameter& parameter) {
    float value = 0.0f;
    parameter.getFloat(value);
    return value;
}

// The items of a wxChoice in display order, as UTF-8 strings.
std::vector<std::string> itemsOf(const wxChoice& choice) {
    std::vector<std::string> items;
    for (unsigned i = 0; i < choice.GetCount(); ++i) items.push_back(choice.GetString(i).utf8_string());
    return items;
}

TEST_F(GenericEditorTest, RowsOnlyForControlKindsOtherThanNoGuiNumberedByPosition) {
    EditorTestModule& module = makeModule({{W::Slider}, {W::NoGui}, {W::Checkbox}});
    GUIGeneric& editor = openEditor(module);
    // A row's control id is 300 plus its parameter's position. NoGui gets no row and id -1, and
    // the row after it keeps 302 rather than closing the gap.
    EXPECT_EQ(editor.controlIdOf(0), 300);
    EXPECT_EQ(editor.controlIdOf(1), -1);
    EXPECT_EQ(editor.controlIdOf(2), 302);
    EXPECT_NE(dynamic_cast<wxSlider*>(editor.controlOf(0)), nullptr);
    EXPECT_NE(dynamic_cast<wxCheckBox*>(editor.controlOf(2)), nullptr);
    EXPECT_EQ(editor.controlOf(0)->GetName(), "P0") << "a slider carries its parameter's name";
    EXPECT_EQ(editor.frame()->GetTitle(), "Editor test");
    EXPECT_TRUE(editor.isShown());
}

TEST_F(GenericEditorTest, RowLabelsShowTheNamesAsWrittenAmpersandsIncluded) {
    // A group's exported parameters carry names the user typed: "&" is no mnemonic marker.
    EditorTestModule& module = makeModule({{W::Slider}, {W::Checkbox, T::Boolean}});
    module.getParameter(0)->setName("Bass & Treble");
    module.getParameter(1)->setName("Rock && Roll");
    GUIGeneric& editor = openEditor(module);
    std::vector<std::string> labels;
    for (wxWindow* child : editor.rowPanel()->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(label->GetLabelText().utf8_string());
    // GetLabelText drops mnemonic markers, so these results show that the editor escaped every
    // "&", the double one included.
    EXPECT_EQ(labels, (std::vector<std::string>{"Bass & Treble", "Rock && Roll"}));
}

TEST_F(GenericEditorTest, EveryControlKindGetsItsControl) {
    // One row of each of the nine kinds, in the order the checks below use.
    EditorTestModule& module = makeModule({{W::Slider},
                                           {W::Checkbox, T::Boolean},
                                           {W::Choice, T::Real, {"x", "y"}},
                                           {W::TextBox, T::String},
                                           {W::TextArea, T::String},
                                           {W::Button},
                                           {W::FileSelector, T::String},
                                           {W::MediaPoolShortcut},
                                           {W::ToggleButton, T::Boolean}});
    GUIGeneric& editor = openEditor(module);
    EXPECT_NE(dynamic_cast<wxSlider*>(editor.controlOf(0)), nullptr);
    EXPECT_NE(dynamic_cast<wxCheckBox*>(editor.controlOf(1)), nullptr);
    EXPECT_NE(dynamic_cast<wxChoice*>(editor.controlOf(2)), nullptr);
    // Text box and text area are both wxTextCtrl. Only the area is multi-line.
    EXPECT_FALSE(control<wxTextCtrl>(editor, 3).IsMultiLine());
    EXPECT_TRUE(control<wxTextCtrl>(editor, 4).IsMultiLine());
    EXPECT_EQ(control<wxButton>(editor, 5).GetLabel(), "Send command");
    EXPECT_NE(dynamic_cast<FileSelectorPanel*>(editor.controlOf(6)), nullptr);
    EXPECT_EQ(control<wxButton>(editor, 7).GetLabel(), "Select file(s)");
    EXPECT_NE(dynamic_cast<GUIToggle*>(editor.controlOf(8)), nullptr);
    EXPECT_NE(wxWindow::FindWindowByLabel("Add File(s) to MediaPool", editor.rowPanel()), nullptr)
        << "the media-pool row is labelled with its purpose, not the parameter's name";
    EXPECT_EQ(wxWindow::FindWindowByLabel("P7", editor.rowPanel()), nullptr);
}

TEST_F(GenericEditorTest, SliderStartsTruncatedRefreshesRoundedAndMovesTheValueThroughTheCurve) {
    EditorTestModule& module = makeModule({{W::Slider}});
    Parameter& parameter = *module.getParameter(0);
    parameter.setFloat(0.5f);
    GUIGeneric& editor = openEditor(module);
    wxSlider& slider = control<wxSlider>(editor, 0);
    EXPECT_EQ(slider.GetMin(), 0);
    // The slider spans 0 to 255, that is, the normalised value times 255.
    EXPECT_EQ(slider.GetMax(), 255);
    // When the editor is built, 0.5 gives 127.5 positions, and the fraction is dropped. The
    // refresh at idle rounds the same 127.5 to 128 instead.
    EXPECT_EQ(slider.GetValue(), 127) << "127.5 with the fraction dropped";

    module.setParameterFloat(0, 0.5f);
    idle();
    EXPECT_EQ(slider.GetValue(), 128) << "127.5 to the nearest whole number";

    slider.SetValue(51);
    send(slider, wxEVT_SLIDER, 51);
    float expected = 0.0f;
    // Slider position p sets the value from the normalised p/255 through the parameter's curve: 51
    // gives 0.2.
    parameter.fromNormalized(51.0f * (1.0f / 255.0f), expected);
    EXPECT_FLOAT_EQ(floatOf(parameter), expected);
    EXPECT_EQ(module.notifications[0], 1);
    // The status bar shows the parameter's name, its value to two decimals, and its unit.
    EXPECT_EQ(editor.frame()->GetStatusBar()->GetStatusText(), "P0 : 0.20 Hz");

    // The editor's own change is not marked back to the control that made it.
    slider.SetValue(7);
    idle();
    EXPECT_EQ(slider.GetValue(), 7);
}

TEST_F(GenericEditorTest, TextBoxAppliesOnEnterOnlyAndTextAreaOnEveryKeystroke) {
    EditorTestModule& module = makeModule({{W::TextBox, T::String}, {W::TextArea, T::String}, {W::TextBox}});
    GUIGeneric& editor = openEditor(module);
    wxTextCtrl& box = control<wxTextCtrl>(editor, 0);
    wxTextCtrl& area = control<wxTextCtrl>(editor, 1);
    wxTextCtrl& number = control<wxTextCtrl>(editor, 2);

    box.ChangeValue("take");
    send(box, wxEVT_TEXT);
    EXPECT_EQ(textOf(*module.getParameter(0)), "") << "typing alone changes nothing";
    EXPECT_EQ(module.notifications[0], 0);
    // A text box applies its text only on Enter, once per Enter.
    send(box, wxEVT_TEXT_ENTER);
    EXPECT_EQ(textOf(*module.getParameter(0)), "take");
    EXPECT_EQ(module.notifications[0], 1);

    // A text area applies every text event, so two keystrokes give two notifications and the
    // latest text.
    area.ChangeValue("a");
    send(area, wxEVT_TEXT);
    area.ChangeValue("ab");
    send(area, wxEVT_TEXT);
    EXPECT_EQ(textOf(*module.getParameter(1)), "ab");
    EXPECT_EQ(module.notifications[1], 2);

    // The editor checks no text: a real parameter keeps the leading number.
    number.ChangeValue("12.5 Hz");
    send(number, wxEVT_TEXT_ENTER);
    // "12.5 Hz" is read as 12.5: the parameter keeps the leading number.
    EXPECT_FLOAT_EQ(floatOf(*module.getParameter(2)), 12.5f);

    // A refused text gives way to the value kept.
    EditorTestModule& flags = makeModule({{W::TextBox, T::Boolean}});
    GUIGeneric& flagEditor = openEditor(flags, false);
    wxTextCtrl& flag = control<wxTextCtrl>(flagEditor, 0);
    // A Boolean shown in a text box displays "0" for false.
    EXPECT_EQ(flag.GetValue(), "0");
    flag.ChangeValue("maybe");
    send(flag, wxEVT_TEXT_ENTER);
    // The parameter refuses "maybe", and the box is reset to the stored value.
    EXPECT_EQ(flag.GetValue(), "0");
    flag.ChangeValue("true");
    send(flag, wxEVT_TEXT_ENTER);
    // "true" is accepted and stored as "1".
    EXPECT_EQ(textOf(*flags.getParameter(0)), "1");
    EXPECT_EQ(flags.notifications[0], 2) << "the module hears of refused texts too";

    // Values set through the module reach both text controls at the next idle.
    module.setParameterString(0, "from elsewhere");
    module.setParameterString(1, "line one\nline two");
    idle();
    EXPECT_EQ(box.GetValue(), "from elsewhere");
    EXPECT_EQ(area.GetValue(), "line one\nline two");
    EXPECT_EQ(textOf(*module.getParameter(1)), "line one\nline two") << "a refresh sends no text event back";
    EXPECT_EQ(module.notifications[1], 2);
}

TEST_F(GenericEditorTest, StringChoiceIsSortedFollowsGainedChoicesAndSelectsByText) {
    EditorTestModule& module = makeModule({{W::Choice, T::String, {"pear", "apple"}}});
    Parameter& parameter = *module.getParameter(0);
    parameter.setString("pear");
    GUIGeneric& editor = openEditor(module);
    wxChoice& choice = control<wxChoice>(editor, 0);
    // String choices are listed sorted, whatever order the parameter holds them in.
    EXPECT_EQ(itemsOf(choice), (std::vector<std::string>{"apple", "pear"}));
    EXPECT_EQ(choice.GetStringSelection(), "pear");

    // Choices added to the parameter after the editor was built appear at the next idle, still
    // sorted.
    parameter.addChoice("fig");
    parameter.addChoice("banana");
    module.setParameterString(0, "fig");
    idle();
    EXPECT_EQ(itemsOf(choice), (std::vector<std::string>{"apple", "banana", "fig", "pear"}));
    EXPECT_EQ(choice.GetStringSelection(), "fig");

    // A removed choice disappears as well, and a value matching no item leaves nothing selected.
    parameter.removeChoice("apple");
    module.setParameterString(0, "kiwi");
    idle();
    EXPECT_EQ(itemsOf(choice), (std::vector<std::string>{"banana", "fig", "pear"}));
    EXPECT_EQ(choice.GetSelection(), wxNOT_FOUND) << "a text that is no item selects nothing";

    // Selecting item 1 of the sorted list writes that item's text, "fig", not the index.
    choice.SetSelection(1);
    send(choice, wxEVT_CHOICE, 1);
    EXPECT_EQ(textOf(parameter), "fig");
    EXPECT_EQ(module.notifications[0], 1);
}

TEST_F(GenericEditorTest, IndexChoiceKeepsItsOrderAndSetsTheIndex) {
    // A Real choice keeps the parameter's item order and stores the selected index as a number.
    EditorTestModule& module = makeModule({{W::Choice, T::Real, {"saw", "pulse", "noise"}}});
    module.getParameter(0)->setInt(2);
    GUIGeneric& editor = openEditor(module);
    wxChoice& choice = control<wxChoice>(editor, 0);
    EXPECT_EQ(itemsOf(choice), (std::vector<std::string>{"saw", "pulse", "noise"}));
    EXPECT_EQ(choice.GetSelection(), 2);
    choice.SetSelection(1);
    send(choice, wxEVT_CHOICE, 1);
    EXPECT_FLOAT_EQ(floatOf(*module.getParameter(0)), 1.0f);
    module.setParameterInt(0, 7);
    idle();
    EXPECT_EQ(choice.GetSelection(), wxNOT_FOUND) << "an index beyond the items selects nothing";
}

TEST_F(GenericEditorTest, CheckboxAndSendCommandWriteAndNotifyEachTime) {
    EditorTestModule& module = makeModule({{W::Checkbox, T::Boolean}, {W::Button}});
    GUIGeneric& editor = openEditor(module);
    wxCheckBox& box = control<wxCheckBox>(editor, 0);
    EXPECT_FALSE(box.GetValue());
    box.SetValue(true);
    // Ticking the box writes true, and a false set elsewhere unticks it at idle.
    send(box, wxEVT_CHECKBOX, 1);
    bool ticked = false;
    module.getParameter(0)->getBool(ticked);
    EXPECT_TRUE(ticked);
    module.setParameterBool(0, false);
    idle();
    EXPECT_FALSE(box.GetValue());

    wxButton& button = control<wxButton>(editor, 1);
    // Send command writes 1 on each press and notifies each time. This holds even when the value
    // is set back to 0 silently between presses.
    send(button, wxEVT_BUTTON);
    module.getParameter(1)->setInt(0);
    send(button, wxEVT_BUTTON);
    EXPECT_FLOAT_EQ(floatOf(*module.getParameter(1)), 1.0f);
    EXPECT_EQ(module.notifications[1], 2);
}

TEST_F(GenericEditorTest, EnabledStateFollowsTheParameterAndTheModulesCalls) {
    EditorTestModule& module = makeModule({{W::Slider}, {W::Choice, T::Real, {"a"}}});
    // A parameter disabled before the editor opens starts with a disabled control. The module's
    // enable call reaches that control at idle.
    module.getParameter(0)->setEnabled(false);
    GUIGeneric& editor = openEditor(module);
    EXPECT_FALSE(editor.controlOf(0)->IsEnabled());
    module.setParameterEnabled(0, true);
    idle();
    EXPECT_TRUE(editor.controlOf(0)->IsEnabled());
    // enableControl, appendChoice and removeChoice act at once, without idle. An id with no row,
    // an absent item, or a row that is not a choice is ignored.
    editor.enableControl(1, false);
    EXPECT_FALSE(editor.controlOf(1)->IsEnabled());
    editor.enableControl(99, false);  // no row: nothing

    editor.appendChoice(1, "b");
    EXPECT_EQ(itemsOf(control<wxChoice>(editor, 1)), (std::vector<std::string>{"a", "b"}));
    editor.removeChoice(1, "a");
    editor.removeChoice(1, "absent");
    editor.appendChoice(0, "not a choice row");
    EXPECT_EQ(itemsOf(control<wxChoice>(editor, 1)), (std::vector<std::string>{"b"}));
}

TEST_F(GenericEditorTest, ChangesByLinkReachTheLinkedEditorNotTheOneThatMadeThem) {
    EditorTestModule& source = makeModule({{W::Slider}});
    EditorTestModule& target = makeModule({{W::Slider}});
    // The link from the source's parameter to the target's carries edits of the source over to the
    // target.
    source.addLink(0, target.getParameter(0));
    GUIGeneric& sourceEditor = openEditor(source);
    GUIGeneric& targetEditor = openEditor(target, false);
    wxSlider& moved = control<wxSlider>(sourceEditor, 0);
    moved.SetValue(200);
    send(moved, wxEVT_SLIDER, 200);
    EXPECT_EQ(control<wxSlider>(targetEditor, 0).GetValue(), 0) << "shown at the next idle";
    // The slider is moved away from 200 before idle, so a refresh of this control would be
    // visible.
    moved.SetValue(3);
    idle();
    EXPECT_EQ(control<wxSlider>(targetEditor, 0).GetValue(), 200) << "a hidden editor is refreshed too";
    EXPECT_EQ(moved.GetValue(), 3) << "the control the user moved is not refreshed from its parameter";
}

TEST_F(GenericEditorTest, ParameterAddedAfterBuildingRefreshesEveryRowWithoutGettingOne) {
    EditorTestModule& module = makeModule({{W::Slider}});
    GUIGeneric& editor = openEditor(module);
    // Parameter 5 is added after the editor was built, so it gets no row. Its change still
    // refreshes every row, which picks up the silent change to parameter 0.
    module.addSpec(5, {W::Slider});
    module.getParameter(0)->setFloat(1.0f);  // silently
    module.setParameterFloat(5, 1.0f);
    idle();
    EXPECT_EQ(editor.controlOf(5), nullptr);
    // 255 is the top of the slider range, which shows that parameter 0 was read again.
    EXPECT_EQ(control<wxSlider>(editor, 0).GetValue(), 255);
}

TEST_F(GenericEditorTest, WithoutAStoredSizeTheFrameIsAsWideAsItsRowsPlus20AndAtMost500High) {
    // Short names: a frame is at least as wide as its title needs.
    std::vector<ParameterSpec> few(2, ParameterSpec{W::Slider});
    EditorTestModule& smallModule = makeModule(few);
    smallModule.setName("S");
    GUIGeneric& small = openEditor(smallModule);
    const wxSize smallPanel = small.rowPanel()->GetSize();
    // The scrolled window is 20 wider than the row panel and, when the rows fit, exactly as high.
    EXPECT_EQ(small.scrolledWindow()->GetSize(), wxSize(smallPanel.x + 20, smallPanel.y));

    // Forty sliders make a panel taller than 500, so the window's height is capped at 500.
    std::vector<ParameterSpec> many(40, ParameterSpec{W::Slider});
    EditorTestModule& tallModule = makeModule(many);
    tallModule.setName("T");
    GUIGeneric& tall = openEditor(tallModule);
    const wxSize tallPanel = tall.rowPanel()->GetSize();
    ASSERT_GT(tallPanel.y, 500);
    EXPECT_EQ(tall.scrolledWindow()->GetSize(), wxSize(tallPanel.x + 20, 500));
    // The virtual height rounds the panel's height down to a multiple of 10; for example, 1234
    // gives 1230.
    EXPECT_EQ(tall.scrolledWindow()->GetVirtualSize().y, tallPanel.y / 10 * 10) << "scrolls in steps of 10 pixels";
    int stepX = 0, stepY = 0;
    tall.scrolledWindow()->GetScrollPixelsPerUnit(&stepX, &stepY);
    EXPECT_EQ(stepX, 0) << "no horizontal scrolling";
    EXPECT_EQ(stepY, 10);
}

TEST_F(GenericEditorTest, StoredPlaceIsKeptAndAPlaceAtOrBelowZeroCentresOnTheMainWindow) {
    struct Case {
        Geometry rect;
        bool centred;
    };
    // An x and y above zero are kept. An x of 0 or a negative y centres the frame. All -1 means no
    // stored place or size, so only the centring is checked.
    for (const Case& c : {Case{{300, 240, 260, 180}, false}, Case{{0, 240, 260, 180}, true},
                          Case{{300, -5, 260, 180}, true}, Case{{-1, -1, -1, -1}, true}}) {
        EditorTestModule& module = makeModule({{W::Slider}});
        module.setGuiRect(c.rect);
        GUIGeneric& editor = openEditor(module);
        pumpEvents(30);
        const wxRect frame = editor.frame()->GetRect();
        // A stored size is applied when its width is positive.
        if (c.rect.w > 0) EXPECT_EQ(frame.GetSize(), wxSize(260, 180));
        if (c.centred) {
            // The main window's centre on screen. The editor's centre must lie within 2 pixels of
            // it.
            const wxPoint centre = top_->GetRect().GetPosition() + top_->GetSize() / 2;
            EXPECT_NEAR(frame.x + frame.width / 2, centre.x, 2) << c.rect.x << "," << c.rect.y;
            EXPECT_NEAR(frame.y + frame.height / 2, centre.y, 2) << c.rect.x << "," << c.rect.y;
        } else {
            EXPECT_EQ(frame.GetPosition(), wxPoint(300, 240));
        }
        // getRect reads back the frame's actual position and width as floats.
        const Geometry& read = editor.getRect();
        EXPECT_EQ(read.x, static_cast<float>(frame.x));
        EXPECT_EQ(read.w, static_cast<float>(frame.width));
    }
}

TEST_F(GenericEditorTest, ClosingHidesTheSameFrameWhichFollowsRenamesAndShowsAgainWithCurrentValues) {
    EditorTestModule& module = makeModule({{W::Slider}});
    GUIGeneric& editor = openEditor(module);
    wxFrame* frame = editor.frame();
    pumpEvents(30);
    // Close returns false: the close is vetoed and the frame is only hidden, so the same frame can
    // be shown again.
    EXPECT_FALSE(frame->Close());
    pumpEvents(20);
    EXPECT_FALSE(editor.isShown());
    EXPECT_FALSE(frame->IsShown());

    // A rename retitles the hidden frame at once, without waiting for idle.
    module.setName("Renamed while hidden");
    EXPECT_EQ(frame->GetTitle(), "Renamed while hidden");
    // A change made while hidden is refreshed at idle, so the slider already reads 255 when the
    // editor is shown again.
    module.setParameterFloat(0, 1.0f);
    idle();
    module.showGui(true);
    // showGui(true) shows the same editor object and frame rather than building new ones.
    EXPECT_EQ(module.getGuiWindow(), &editor);
    EXPECT_EQ(editor.frame(), frame);
    EXPECT_TRUE(editor.isShown());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(control<wxSlider>(editor, 0).GetValue(), 255);
}

TEST_F(GenericEditorTest, DeletingTheModuleDetachesAndDeletesItsEditor) {
    auto module = std::make_unique<EditorTestModule>(std::vector<ParameterSpec>{{W::Slider}});
    GUIGeneric& editor = openEditor(*module);
    // The weak reference becomes null when the frame is destroyed, so the check can never read a
    // dangling pointer.
    wxWeakRef<wxFrame> frame(editor.frame());
    // Deleting the module deletes its editor. Pumping events lets the frame's deferred destruction
    // run.
    module.reset();
    pumpEvents(20);
    EXPECT_FALSE(frame) << "the frame goes with the editor";
    idle();  // no listener left behind to a deleted editor
}

TEST_F(GenericEditorTest, ModulesWithoutAnEditorOrWithGuiKindNoneGetNone) {
    EditorTestModule& module = makeModule({{W::Slider}});
    // showGui(false) before any editor exists builds none.
    module.showGui(false);
    EXPECT_EQ(module.getGuiWindow(), nullptr) << "hiding an editor that does not exist does nothing";
    // With no factory installed, showGui(true) creates no editor.
    GizmolEditorFactory::install(nullptr);
    module.showGui(true);
    EXPECT_EQ(module.getGuiWindow(), nullptr);
}

TEST_F(GenericEditorTest, MediaPoolButtonLoadsEachFileAndShowsOneBoxPerFailure) {
    namespace fs = std::filesystem;
    const std::string first = dir_.file("first.wav");
    const std::string missing = dir_.file("missing.wav");
    const std::string third = dir_.file("third.wav");
    // first and third exist as written audio files, while missing is never created.
    writeRampFile(first, 64);
    writeRampFile(third, 64);
    AppConfig::instance().writeString("/audio_dir", "/start/here");
    EditorTestModule& module = makeModule({{W::MediaPoolShortcut}});
    GUIGeneric& editor = openEditor(module);
    // The dialog returns three paths at once. Each is loaded on its own, so only the missing one
    // fails.
    desktop_.answers.push_back(FileChoice{true, {first, missing, third}, dir_.path().string()});
    send(control<wxButton>(editor, 0), wxEVT_BUTTON);

    ASSERT_EQ(desktop_.messages.size(), 1u);
    EXPECT_EQ(desktop_.messages[0], "Open an audio file");
    EXPECT_EQ(desktop_.folders[0], "/start/here");
    // The open dialog starts in the stored audio folder and filters with the media pool's audio
    // wildcard.
    EXPECT_EQ(desktop_.wildcards[0], MediaPool::instance().audioWildcard());
    EXPECT_TRUE(MediaPool::instance().contains(first));
    EXPECT_FALSE(MediaPool::instance().contains(missing));
    EXPECT_TRUE(MediaPool::instance().contains(third));
    // Exactly one error box appears, for the single missing file, and it names the file's full
    // path.
    ASSERT_EQ(notifier_->messages.size(), 1u);
    EXPECT_EQ(notifier_->messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notifier_->messages[0].title, "Error");
    EXPECT_EQ(notifier_->messages[0].text, "File not found : " + missing);
    // The folder the dialog reports is stored for the next time.
    EXPECT_EQ(AppConfig::instance().readString("/audio_dir", ""), dir_.path().string());
    EXPECT_EQ(module.notifications[0], 0) << "the parameter is not changed";

    send(control<wxButton>(editor, 0), wxEVT_BUTTON);  // cancelled
    EXPECT_EQ(AppConfig::instance().readString("/audio_dir", ""), dir_.path().string());
    // A cancelled dialog stores no folder and reports nothing.
    EXPECT_EQ(notifier_->messages.size(), 1u);
}

TEST_F(GenericEditorTest, OnlyWebAndMailLinksInATextAreaAreOpened) {
    EditorTestModule& module = makeModule({{W::TextArea, T::String}});
    GUIGeneric& editor = openEditor(module);
    wxTextCtrl& area = control<wxTextCtrl>(editor, 0);
    const std::vector<std::string> links = {"https://example.org/a?b=c", "file:///etc/passwd", "mailto:x@example.org",
                                            "javascript:alert(1)", "ftp://example.org/f", "/usr/bin/xterm"};
    for (const std::string& link : links) {
        // Text follows each link, so the event's range, from 0 to the link's length, covers the
        // link alone.
        area.ChangeValue(wxString::FromUTF8(link.c_str()) + " tail");
        // Each link gets a left-button URL event and then a motion URL event. Only clicks may open
        // a link, so each link is opened at most once.
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        wxTextUrlEvent event(area.GetId(), press, 0, static_cast<long>(link.size()));
        event.SetEventObject(&area);
        area.GetEventHandler()->ProcessEvent(event);
        wxMouseEvent move(wxEVT_MOTION);
        wxTextUrlEvent hover(area.GetId(), move, 0, static_cast<long>(link.size()));
        hover.SetEventObject(&area);
        area.GetEventHandler()->ProcessEvent(hover);
    }
    // Of the six links, only the https, mailto and ftp ones were opened, once each and in order.
    EXPECT_EQ(desktop_.openedLinks,
              (std::vector<std::string>{"https://example.org/a?b=c", "mailto:x@example.org", "ftp://example.org/f"}));
}

TEST(EditorDesktopTest, OpenableLinksAreWebAndMailAddressesOnly) {
    struct Case {
        const char* url;
        bool openable;
    };
    // Among these cases, the scheme's case does not matter. A space or newline, nothing after the
    // scheme, no scheme, an empty string, or a scheme other than http, https, ftp and mailto is
    // refused.
    for (const Case& c : {Case{"http://example.org", true}, Case{"HTTPS://example.org/x", true},
                          Case{"ftp://example.org", true}, Case{"mailto:someone@example.org", true},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"smb://host/share", false}, Case{"http://a b", false}, Case{"http://a\nb", false},
                          Case{"http:", false}, Case{"example.org", false}, Case{"", false}})
        EXPECT_EQ(EditorDesktop::isOpenableLink(c.url), c.openable) << c.url;
}

/// Editors as the program opens them (frames of the shell's tool-window kind)
/// under a window manager, which frames them with borders the toolkit learns
/// from the first one shown.
class GenericEditorUnderWindowManagerTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Only frames of the editors' kind meet the manager (see WindowManagerOnDisplay)
        top_->Hide();
        // Editors take this style from the shell: tool windows with no taskbar entry.
        shell_.style = wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR;
        manager_ = std::make_unique<WindowManagerOnDisplay>();
        std::string why;
        // The manager must start. Otherwise the test stops and reports the reason the manager
        // gave.
        ASSERT_TRUE(manager_->start(why)) << why;
    }
    // The fixture's windows are torn down while the manager still runs, and then the manager is
    // stopped.
    void TearDown() override {
        EditorFixture::TearDown();
        manager_.reset();
    }

    std::unique_ptr<WindowManagerOnDisplay> manager_;
};

TEST_F(GenericEditorUnderWindowManagerTest, EditorsOpenedOnceTheBordersAreKnownRaiseNoToolkitCritical) {
    // A frame of the editors' kind shows the toolkit the manager's borders, as
    // the palette does when the program starts.
    auto* palette = new wxFrame(top_, wxID_ANY, "Palette", wxPoint(40, 40), wxSize(200, 300), shell_.style);
    palette->Show();
    // Waits up to 30 seconds for the manager's borders, which show up as an outer width larger
    // than the client width.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (palette->GetSize().x == palette->GetClientSize().x && std::chrono::steady_clock::now() < deadline)
        pumpEvents(20);
    ASSERT_GT(palette->GetSize().x, palette->GetClientSize().x) << "the manager put borders round the frame";

    // No editor opened now may ask the toolkit, on the way to its size, for a
    // frame narrower than those borders (a GTK critical, which fails the test).
    for (const std::vector<ParameterSpec>& rows :
         {std::vector<ParameterSpec>{{W::Slider}}, std::vector<ParameterSpec>{{W::Checkbox}, {W::TextBox, T::String}},
          std::vector<ParameterSpec>(40, ParameterSpec{W::Slider})}) {
        // Three row sets are tried: one slider, two rows of different kinds, and forty sliders
        // that need scrolling.
        GUIGeneric& editor = openEditor(makeModule(rows));
        pumpEvents(20);
        EXPECT_TRUE(editor.frame()->IsShown());
        // Under the manager, too, the scrolled window must be at least 20 wider than the row
        // panel.
        EXPECT_GE(editor.scrolledWindow()->GetSize().x, editor.rowPanel()->GetSize().x + 20) << rows.size();
    }
}

}  // namespace
}  // namespace sarnox::test
