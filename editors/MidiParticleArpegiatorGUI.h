// MidiParticleArpegiatorGUI: the particle arpeggiator's editor window, its controls and its OpenGL view.
#pragma once

#include <map>

#include "editors/ModuleEditor.h"

class wxCommandEvent;
class wxFlexGridSizer;
class wxPanel;
class wxWindow;

namespace sarnox {

class MidiParticleArpegiator;
class MidiParticleArpegiatorGLCanvas;
enum class ParameterWidget : int;

/// The editor of a MidiParticleArpegiator: a row per slider or check-box
/// parameter ("Num Particles", "Flow", "Gravity", "Show Balls", "Spectrum
/// Colors/Blue", "Fountain/Waterfall", "Point Size"), numbered 300 + the
/// parameter's position in the module's list, a status bar, and the 300 x 300
/// OpenGL view of the particles beside them. The frame fits its content.
///
/// The particles move in the module's blocks while the editor exists, shown
/// or hidden (closing the frame only hides it); at GUI idle the editor shows
/// changed parameters and repaints the view when a step asked for it.
/// GUI thread, apart from onParameterChanged (ModuleEditor).
class MidiParticleArpegiatorGUI : public ModuleEditor {
public:
    /// The number of the first parameter's control.
    static constexpr int firstControlId = 300;

    /// The frame with its controls and view, placed from the rectangle. GUI thread; takes no lock.
    MidiParticleArpegiatorGUI(MidiParticleArpegiator& module, const Geometry& rect);
    ~MidiParticleArpegiatorGUI() override;

    /// Shows changed parameters, then repaints the view when a step ran since
    /// the last idle. GUI thread; takes no lock.
    void onGuiIdle() override;

    /// The control of a parameter, or null. GUI thread; takes no lock.
    wxWindow* controlOf(int parameterId) const;
    /// The OpenGL view, or null once the frame is gone. GUI thread; takes no lock.
    MidiParticleArpegiatorGLCanvas* canvas() const;

protected:
    void refreshParameter(int id) override;

private:
    struct Control {
        int parameterId;
        ParameterWidget kind;
        wxWindow* window;
    };

    void addRow(Parameter& parameter, int controlId);
    void onControlEvent(wxCommandEvent& event);

    MidiParticleArpegiator& arpeggiator_;
    wxPanel* panel_ = nullptr;
    wxFlexGridSizer* grid_ = nullptr;
    MidiParticleArpegiatorGLCanvas* canvas_ = nullptr;
    std::map<int, Control> parameterByControl_;  // control id -> parameter
    std::map<int, int> controlByParameter_;      // parameter id -> control id
};

}  // namespace sarnox
