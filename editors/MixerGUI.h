// MixerGUI: the mixer's editor, a mixing desk of pan and volume sliders, mute and solo boxes and a master volume.
#pragma once

#include <map>

#include "editors/ModuleEditor.h"

class wxCommandEvent;
class wxWindow;

namespace sarnox {

/// One column per input channel k (at most eight) and a master column:
///
/// | control                        | id      | parameter |
/// |--------------------------------|---------|-----------|
/// | pan slider (horizontal)        | 300 + k | 4k        |
/// | "Mute" box                     | 400 + k | 4k + 1    |
/// | "Solo" box                     | 500 + k | 4k + 2    |
/// | volume slider (vertical)       | 600 + k | 4k + 3    |
/// | master slider (vertical)       | 600 + n | 32        |
///
/// Sliders run 0 to 255 (SliderMapping): pans upward, volumes and the master
/// inverted, so that the top is the loudest. Moving a slider writes its
/// parameter and shows "<name> : <value text> <unit>" in the status bar;
/// a box writes its truth value. Every write is announced (notifyUserEdit);
/// the module keeps solo exclusive, and the boxes it clears show so at the
/// next idle, as does every change made elsewhere. The frame opens at the
/// size that fits the desk; it is centred on the main window when the
/// rectangle's x or y, taken to the nearest whole number, is below 1.
/// GUI thread, apart from onParameterChanged (ModuleEditor).
class MixerGUI : public ModuleEditor {
public:
    static constexpr int firstPanId = 300;
    static constexpr int firstMuteId = 400;
    static constexpr int firstSoloId = 500;
    static constexpr int firstVolumeId = 600;
    /// The master volume's parameter id, whatever the channel count.
    static constexpr int masterParameterId = 32;
    /// The most channels the parameter numbering has room for.
    static constexpr int maxChannels = 8;

    MixerGUI(Gizmol& module, const Geometry& rect);
    ~MixerGUI() override;

    /// The number of channel columns.
    int channelCount() const { return channels_; }
    /// The master slider's id (600 + channel count).
    int masterControlId() const { return firstVolumeId + channels_; }
    /// The control with that id, or null.
    wxWindow* control(int controlId) const;
    /// The id of the parameter's control, or -1.
    int controlIdOf(int parameterId) const;

protected:
    void refreshParameter(int id) override;

private:
    enum class Kind { Slider = 1, CheckBox = 2 };
    struct Binding {
        int id;  // the parameter's in parameterByControl_, the control's in controlByParameter_
        Kind kind;
    };

    void bind(int controlId, int parameterId, Kind kind);
    void onControlEvent(wxCommandEvent& event);
    void onSliderMoved(int controlId, Parameter& parameter);
    bool isVolume(int controlId) const { return controlId >= firstVolumeId && controlId <= masterControlId(); }

    int channels_ = 0;
    std::map<int, Binding> parameterByControl_;
    std::map<int, Binding> controlByParameter_;
};

}  // namespace sarnox
