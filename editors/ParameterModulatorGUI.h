// ParameterModulatorGUI: the parameter modulator's editor, the range its input is held to before it modulates.
#pragma once

#include "editors/ModuleEditor.h"

class wxCommandEvent;

namespace sarnox {

class NumberField;
class ParameterModulator;

/// Two fields, Min and Max, for the user range of the modulator's
/// "Modulation" (ParameterModulator::setModulationMin / setModulationMax),
/// built showing the range as a stream writes a float ("-200000").
///
/// Enter writes a number that stays strictly on its side of the other end;
/// otherwise the field shows the end in force with six decimals. The module
/// may still refuse a number the editor let through (beyond the parameter's
/// own range): the field then keeps the typed text while the range stays.
/// The editor announces nothing (the module's next tick holds its input to the
/// new range; a range the module took marks the module modified) and never
/// refreshes from the module: the fields show only what
/// was typed or written back.
/// GUI thread.
class ParameterModulatorGUI : public ModuleEditor {
public:
    static constexpr int minFieldId = 300;
    static constexpr int maxFieldId = 301;

    /// Builds the frame at the size that fits the fields, centred on the main
    /// window unless the rectangle gives a place.
    ParameterModulatorGUI(ParameterModulator& module, const Geometry& rect);
    ~ParameterModulatorGUI() override;

    NumberField* minField() const { return min_; }
    NumberField* maxField() const { return max_; }

protected:
    /// Nothing: the fields are not refreshed from the module.
    void refreshParameter(int) override {}

private:
    void onTextEnter(wxCommandEvent& event);

    ParameterModulator& modulator_;
    NumberField* min_ = nullptr;
    NumberField* max_ = nullptr;
};

}  // namespace sarnox
