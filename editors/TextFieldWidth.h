// The width a one-line text field needs to show its texts whole.
#pragma once

#include <initializer_list>

class wxString;
class wxTextCtrl;

namespace sarnox {

/// The width the field needs to show each of the texts whole, its border and
/// the theme's padding included. The toolkit measures a field's padding from
/// the place the field has in its window, which it gives when the window is
/// realised: the field's top-level window is realised first (as showing it
/// would), so every field it holds by then is measured as it will be shown.
/// GUI thread.
int textFieldWidth(wxTextCtrl& field, std::initializer_list<wxString> texts);

/// Raises the field's minimum width to textFieldWidth of its own text and
/// the texts given (its height stays the toolkit's). GUI thread.
void fitTextField(wxTextCtrl& field, std::initializer_list<wxString> texts = {});

}  // namespace sarnox
