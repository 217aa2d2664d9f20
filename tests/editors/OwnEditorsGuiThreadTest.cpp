// The hand-made editors under parameter changes from a processing thread while the user edits and idle drains.
#include <atomic>
#include <cstdint>

#include <wx/checkbox.h>

#include "OwnEditorFixture.h"
#include "editors/ClipGUI.h"
#include "editors/MixerGUI.h"
#include "editors/VariableGUI.h"
#include "modules/Clip.h"
#include "modules/Mixer.h"
#include "modules/Variable.h"
#include "support/BlockThread.h"

namespace sarnox::test {
namespace {

class OwnEditorsStressTest : public OwnEditorFixture {};

TEST_F(OwnEditorsStressTest, BlocksSettingParametersMeetUserEditsAndIdleRefreshes) {
    Clip& clip = make<Clip>("clip");
    Variable& variable = make<Variable>("variable");
    Mixer& mixer = make<Mixer>("mixer");
    ClipGUI& clipEditor = open<ClipGUI>(clip);
    VariableGUI& variableEditor = open<VariableGUI>(variable);
    MixerGUI& mixerEditor = open<MixerGUI>(mixer);
    const auto solo = [](int channel) { return Mixer::parameterId(channel, Mixer::SoloOffset); };

    // The processing side: blocks move the clip's upper bound, the value and
    // the mixer's solos and volume through the modules' setters, announcing
    // them as a link would.
    std::atomic<bool> settle{false};
    BlockThread blocks(64, [&](std::int64_t timeSamples) {
        const long block = static_cast<long>(timeSamples / 64);
        const bool last = settle.load(std::memory_order_relaxed);
        clip.setParameterFloat(Clip::HigherBoundParameter, last ? 40.0f : static_cast<float>(10 + block % 20));
        clip.notifyParameterChanged(Clip::HigherBoundParameter);
        variable.setParameterFloat(0, last ? 0.5f : static_cast<float>(block % 256) / 255.0f);
        variable.notifyParameterChanged(0);
        const int channel = last ? 7 : static_cast<int>(block % 8);
        mixer.setParameterBool(solo(channel), true);
        mixer.notifyParameterChanged(solo(channel));
        mixer.setParameterFloat(Mixer::parameterId(1, Mixer::VolumeOffset), last ? 3.1622777f : 0.5f);
    });

    // The GUI side: idle drains while the user types bounds, moves the value
    // slider, clicks solos, and the editors hide and show.
    for (int round = 0; round < 200; ++round) {
        idle();
        enter(*clipEditor.lowerField(), std::to_string(round % 5));
        slide(*variableEditor.slider(), round % 256);
        auto* box = dynamic_cast<wxCheckBox*>(mixerEditor.control(MixerGUI::firstSoloId + round % 8));
        ASSERT_NE(box, nullptr);
        box->SetValue(true);
        send(*box, wxEVT_CHECKBOX, 1);
        mixer.showGui(round % 4 != 0);
        if (round % 10 == 0) wxTheApp->Yield(true);
        if (round % 50 == 0) blocks.waitForBlocks(5);
    }

    // Once the blocks write fixed values, the next idle shows them.
    settle.store(true);
    blocks.waitForBlocks(3);
    blocks.stop();
    idle();
    EXPECT_EQ(text(*clipEditor.upperField()), "40.000");
    EXPECT_EQ(clip.getUpper(), 40);
    EXPECT_EQ(text(*variableEditor.valueField()), "0.50000");
    EXPECT_EQ(variableEditor.slider()->GetValue(), 128);
    for (int k = 0; k < 8; ++k) {
        auto* box = dynamic_cast<wxCheckBox*>(mixerEditor.control(MixerGUI::firstSoloId + k));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetValue(), k == 7) << "channel " << k + 1;
        EXPECT_EQ(boolOf(mixer, solo(k)), k == 7) << "channel " << k + 1;
    }
    auto* volume = dynamic_cast<wxSlider*>(mixerEditor.control(MixerGUI::firstVolumeId + 1));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetValue(), 0);
    EXPECT_GT(blocks.blocks(), 0);
}

}  // namespace
}  // namespace sarnox::test
