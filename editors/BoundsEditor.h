// BoundsEditor: the editor of two whole-number bounds kept strictly apart, shared by the clip and counter editors.
#pragma once

#include "editors/ModuleEditor.h"

class wxCommandEvent;

namespace sarnox {

class NumberField;

/// Two labelled fields for a module's parameters 0 (the lower bound) and 1
/// (the upper bound), both typed as whole numbers. Enter in a field writes
/// its number when it stays strictly on its side of the other bound (read as
/// a whole number, Parameter::getInt); anything else is refused and the
/// field shows its own bound's whole value again ("%d"). The parameters' own
/// ranges are not consulted. At idle a changed bound shows its value text
/// (the parameter's precision). The labels are the parameters' names.
/// GUI thread, apart from onParameterChanged (ModuleEditor).
class BoundsEditor : public ModuleEditor {
public:
    /// The lower and upper fields' ids.
    static constexpr int lowerFieldId = 300;
    static constexpr int upperFieldId = 301;
    /// The parameter ids edited.
    static constexpr int lowerParameterId = 0;
    static constexpr int upperParameterId = 1;

    /// Builds the frame at the size that fits the fields (whatever size the
    /// rectangle holds), centred on the main window unless the rectangle gives a place.
    BoundsEditor(Gizmol& module, const Geometry& rect);
    ~BoundsEditor() override;

    /// The field of the lower or upper bound.
    NumberField* lowerField() const { return lower_; }
    NumberField* upperField() const { return upper_; }

protected:
    void refreshParameter(int id) override;

private:
    void onTextEnter(wxCommandEvent& event);

    NumberField* lower_ = nullptr;
    NumberField* upper_ = nullptr;
};

}  // namespace sarnox
