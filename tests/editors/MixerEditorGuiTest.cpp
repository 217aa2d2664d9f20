// The mixer's editor under Xvfb: the desk's controls and positions, slider mappings, status texts, solo and place.
#include <cmath>
#include <string>

#include <wx/checkbox.h>
#include <wx/statusbr.h>

#include "OwnEditorFixture.h"
#include "editors/MixerGUI.h"
#include "modules/Mixer.h"

namespace sarnox::test {
namespace {

// Every test here opens a real mixer through showGui, as a double click does, and reaches each
// control by its numeric id: pan 300+k, mute 400+k, solo 500+k, volume 600+k for channel k from 0,
// and master volume 608.
class MixerEditorTest : public OwnEditorFixture {
protected:
    // The place is stored on the module before the editor opens, so the editor can read it while
    // building its frame; the default Geometry is used when a test names no place.
    MixerGUI& openMixer(const Geometry& rect = Geometry()) {
        Mixer& mixer = make<Mixer>("mixer");
        mixer.setGuiRect(rect);
        return open<MixerGUI>(mixer);
    }
    // Looks a control up by id; the expectation reports the id when that control is missing or is
    // not a slider.
    static wxSlider& slider(MixerGUI& editor, int id) {
        auto* found = dynamic_cast<wxSlider*>(editor.control(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    static wxCheckBox& box(MixerGUI& editor, int id) {
        auto* found = dynamic_cast<wxCheckBox*>(editor.control(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Sets the box first and then sends the event carrying 1 or 0, so the handler sees the same
    // state a real click leaves behind.
    static void click(wxCheckBox& box, bool on) {
        box.SetValue(on);
        send(box, wxEVT_CHECKBOX, on ? 1 : 0);
    }
    // Reads the first field of the frame's status bar, where the slider handlers write their text.
    static std::string status(MixerGUI& editor) {
        return editor.frame()->GetStatusBar()->GetStatusText(0).utf8_string();
    }
    // Channels count from 0, so solo(2) is the third channel's solo, whose box is 502.
    static int solo(int channel) { return Mixer::parameterId(channel, Mixer::SoloOffset); }
};

// A fresh desk has eight channels, and the master id comes straight after the last volume id (600
// + 8 = 608).
TEST_F(MixerEditorTest, ANewDeskShowsTheDefaultsOnItsNumberedControls) {
    MixerGUI& editor = openMixer();
    ASSERT_EQ(editor.channelCount(), 8);
    EXPECT_EQ(editor.masterControlId(), 608);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(slider(editor, 300 + k).GetValue(), 128) << "127.5 to even, channel " << k + 1;
        EXPECT_EQ(slider(editor, 600 + k).GetValue(), 102) << "the default volume, channel " << k + 1;
        EXPECT_FALSE(box(editor, 400 + k).GetValue());
        EXPECT_FALSE(box(editor, 500 + k).GetValue());
        // Parameter indices run four per channel: pan, mute, solo, volume. For example, k = 2
        // gives parameters 8 to 11, which map to controls 302, 402, 502 and 602.
        EXPECT_EQ(editor.controlIdOf(4 * k), 300 + k);
        EXPECT_EQ(editor.controlIdOf(4 * k + 1), 400 + k);
        EXPECT_EQ(editor.controlIdOf(4 * k + 2), 500 + k);
        EXPECT_EQ(editor.controlIdOf(4 * k + 3), 600 + k);
    }
    EXPECT_EQ(slider(editor, 608).GetValue(), 102);
    EXPECT_EQ(editor.controlIdOf(Mixer::masterVolumeId), 608);
    EXPECT_EQ(slider(editor, 300).GetName(), "Pan");
    EXPECT_EQ(slider(editor, 600).GetName(), "Volume");
    EXPECT_TRUE(slider(editor, 600).HasFlag(wxSL_VERTICAL));
    EXPECT_EQ(slider(editor, 608).GetName(), "Master Volume");
    EXPECT_EQ(box(editor, 400).GetLabel(), "Mute");
    EXPECT_EQ(box(editor, 500).GetLabel(), "Solo");
    EXPECT_EQ(editor.frame()->GetTitle(), "mixer");
}

// Volume sliders put the loudest value at position 0, the top, so the parameter falls as the
// position rises.
TEST_F(MixerEditorTest, VolumeSlidersAreInvertedAndWriteTheirTextToTheStatusBar) {
    MixerGUI& editor = openMixer();
    Mixer& mixer = static_cast<Mixer&>(editor.module());
    slide(slider(editor, 600), 0);  // the top
    // Parameter 3 is the first channel's volume (4 x 0 + 3).
    EXPECT_EQ(floatOf(mixer, 3), 3.1622777f);
    EXPECT_EQ(status(editor), "Volume Channel 1 : 3.162 dB");
    slide(slider(editor, 600), 255);  // the bottom: 1 - 255 x (float) 1/255
    // The bottom position gives only nearly zero because of float rounding, so the test checks a
    // small range rather than an exact value.
    EXPECT_GE(floatOf(mixer, 3), 0.0f);
    EXPECT_LT(floatOf(mixer, 3), 1e-12f);
    EXPECT_EQ(status(editor), "Volume Channel 1 : 0.000 dB");
    slide(slider(editor, 608), 0);
    EXPECT_EQ(floatOf(mixer, Mixer::masterVolumeId), 3.1622777f);
    EXPECT_EQ(status(editor), "Master Volume : 3.162 dB");
}

// Pan runs the other way: position 0 gives 0 and position 255 gives about 1.5708, and the status
// text puts a blank where the volume text has its unit.
TEST_F(MixerEditorTest, PanSlidersRunUpwardAndTheirStatusTextEndsInABlank) {
    MixerGUI& editor = openMixer();
    Mixer& mixer = static_cast<Mixer&>(editor.module());
    slide(slider(editor, 300), 0);
    EXPECT_EQ(floatOf(mixer, 0), 0.0f);
    EXPECT_EQ(status(editor), "Pan Channel 1 : 0.000 ");
    slide(slider(editor, 301), 255);
    // Parameter 4 is the second channel's pan, the first parameter of channel index 1.
    EXPECT_NEAR(floatOf(mixer, 4), 1.5707964f, 1e-6f);
    EXPECT_EQ(status(editor), "Pan Channel 2 : 1.571 ");
}

TEST_F(MixerEditorTest, MuteBoxesWriteTheirParameter) {
    MixerGUI& editor = openMixer();
    click(box(editor, 402), true);
    EXPECT_TRUE(boolOf(editor.module(), Mixer::parameterId(2, Mixer::MuteOffset)));
    click(box(editor, 402), false);
    EXPECT_FALSE(boolOf(editor.module(), Mixer::parameterId(2, Mixer::MuteOffset)));
}

// Checking one solo clears every other solo parameter at once, but the other boxes only change at
// the next idle refresh.
TEST_F(MixerEditorTest, SoloIsExclusiveAndClearedBoxesShowAtTheNextIdle) {
    MixerGUI& editor = openMixer();
    Mixer& mixer = static_cast<Mixer&>(editor.module());
    // Solo on channels 1 and 6 as a layout may hold them.
    mixer.setParameterBool(solo(0), true);
    mixer.setParameterBool(solo(5), true);
    // Solos set directly on the module reach the boxes only through the idle refresh.
    idle();
    ASSERT_TRUE(box(editor, 500).GetValue());
    ASSERT_TRUE(box(editor, 505).GetValue());

    click(box(editor, 502), true);
    EXPECT_TRUE(boolOf(mixer, solo(2)));
    EXPECT_FALSE(boolOf(mixer, solo(0))) << "the parameters clear at once";
    EXPECT_FALSE(boolOf(mixer, solo(5)));
    EXPECT_TRUE(box(editor, 500).GetValue()) << "the boxes at the next idle";
    idle();
    EXPECT_FALSE(box(editor, 500).GetValue());
    EXPECT_FALSE(box(editor, 505).GetValue());
    EXPECT_TRUE(box(editor, 502).GetValue());

    // A solo set from elsewhere (a link, a MIDI-driven module) is exclusive too.
    mixer.setParameterBool(solo(7), true);
    // The solo was set without the editor, so only the change notice brings it to the editor;
    // exclusivity still applies at the next idle.
    mixer.notifyParameterChanged(solo(7));
    idle();
    EXPECT_FALSE(box(editor, 502).GetValue());
    EXPECT_TRUE(box(editor, 507).GetValue());

    // Clearing the only set solo clears only that one.
    click(box(editor, 507), false);
    idle();
    for (int k = 0; k < 8; ++k) EXPECT_FALSE(boolOf(mixer, solo(k))) << k;
}

// The editor is hidden here, yet the idle refresh still moves its controls. The loudest volume and
// zero pan both map to slider position 0.
TEST_F(MixerEditorTest, ChangesMadeElsewhereMoveTheControlsAtTheNextIdle) {
    MixerGUI& editor = openMixer();
    Mixer& mixer = static_cast<Mixer&>(editor.module());
    mixer.showGui(false);
    mixer.setParameterFloat(Mixer::parameterId(4, Mixer::VolumeOffset), 3.1622777f);
    mixer.setParameterFloat(Mixer::parameterId(4, Mixer::PanOffset), 0.0f);
    mixer.setParameterBool(Mixer::parameterId(4, Mixer::MuteOffset), true);
    idle();
    EXPECT_EQ(slider(editor, 604).GetValue(), 0);
    EXPECT_EQ(slider(editor, 304).GetValue(), 0);
    EXPECT_TRUE(box(editor, 404).GetValue());
}

// The stored x of 0.6 rounds to 1 and is kept. An x of 0.4 rounds to 0, which is below one, so
// that frame is centred on the main window at the desk's own size.
TEST_F(MixerEditorTest, APlaceRoundedBelowOneIsCentredOnTheMainWindow) {
    MixerGUI& kept = openMixer(Geometry(0.6f, 300.0f, 0.0f, 0.0f));
    EXPECT_EQ(kept.frame()->GetPosition(), wxPoint(1, 300));

    MixerGUI& centred = openMixer(Geometry(0.4f, 300.0f, 50.0f, 50.0f));
    const wxRect top = top_->GetRect();
    const wxRect frame = centred.frame()->GetRect();
    EXPECT_GT(frame.width, 50) << "the desk's size, not the rectangle's";
    // The tolerance of 2 covers integer halving of odd widths and heights.
    EXPECT_NEAR(frame.x + frame.width / 2, top.x + top.width / 2, 2);
    EXPECT_NEAR(frame.y + frame.height / 2, top.y + top.height / 2, 2);
}

TEST_F(MixerEditorTest, TheCloseBoxHidesTheSameWindow) {
    MixerGUI& editor = openMixer();
    // Close reports false because the frame is only hidden. showGui(true) then shows the very same
    // editor object again.
    EXPECT_FALSE(editor.frame()->Close());
    EXPECT_FALSE(editor.isShown());
    EXPECT_FALSE(editor.frame()->IsShown());
    editor.module().showGui(true);
    EXPECT_EQ(editor.module().getGuiWindow(), &editor);
    EXPECT_TRUE(editor.frame()->IsShown());
}

}  // namespace
}  // namespace sarnox::test
