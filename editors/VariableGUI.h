// VariableGUI: the variable modules' editor, the user range of "Value", a slider across it and the exact value.
#pragma once

#include "editors/ModuleEditor.h"

class wxCommandEvent;
class wxSlider;

namespace sarnox {

class NumberField;

/// The editor of Variable, FrequencyVariable and MagnitudeVariable; every
/// control edits the module's parameter 0 ("Value").
///
/// - Min and Max fields: the user range. Enter writes a number that the
///   parameter's setUserMin / setUserMax accepts (a value left outside moves
///   to the same position in the new range); a refused one shows the end in
///   force with three decimals. Built with six decimals; never refreshed from
///   the module.
/// - The slider (0 to 255) moves the value across the user range
///   (SliderMapping, upward); built truncated, updated to the nearest.
/// - The Value field: Enter writes a number within the user range (ends
///   included); a refused one shows the value text again.
///
/// Every accepted change is announced (notifyUserEdit). Any change of the
/// module's parameters refreshes the slider and the Value field at idle.
/// GUI thread, apart from onParameterChanged (ModuleEditor).
class VariableGUI : public ModuleEditor {
public:
    static constexpr int minFieldId = 300;
    static constexpr int maxFieldId = 301;
    static constexpr int sliderId = 302;
    static constexpr int valueFieldId = 303;
    /// The parameter edited.
    static constexpr int valueParameterId = 0;

    /// Builds the frame at the size that fits its content, centred on the
    /// main window unless the rectangle gives a place.
    VariableGUI(Gizmol& module, const Geometry& rect);
    ~VariableGUI() override;

    NumberField* minField() const { return min_; }
    NumberField* maxField() const { return max_; }
    wxSlider* slider() const { return slider_; }
    NumberField* valueField() const { return value_; }

protected:
    void refreshParameter(int id) override;

private:
    void onControlEvent(wxCommandEvent& event);
    void onRangeEnter(NumberField& field, bool isMin, Parameter& value);
    void onValueEnter(Parameter& value);
    void onSlider(Parameter& value);
    void showValue(const Parameter& value);

    NumberField* min_ = nullptr;
    NumberField* max_ = nullptr;
    wxSlider* slider_ = nullptr;
    NumberField* value_ = nullptr;
};

}  // namespace sarnox
