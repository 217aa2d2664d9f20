// NumberField: a one-line text field for a number an editor checks before writing it, read in the C locale.
#pragma once

#include <string>

#include <wx/textctrl.h>

namespace sarnox {

/// A single-line text field that reports the Enter key (wxEVT_TEXT_ENTER) and
/// reads its text as a number in the C locale, whatever the user's locale.
///
/// The editors that use it share one rule: an accepted number stays in the
/// field as it was typed; a refused one gives way to a text the editor
/// chooses (the value in force, in the editor's format), without a message.
/// GUI thread.
class NumberField : public wxTextCtrl {
public:
    /// A field on the parent with this id, showing the text.
    NumberField(wxWindow* parent, int id, const std::string& text);

    /// The whole text as a decimal whole number within the int range (blanks
    /// before it allowed, nothing after it); false for "1.5", "-1.000", "12a",
    /// "0 ", "" and overflow.
    bool readWhole(int& out) const;

    /// The whole text as a finite real number (blanks before it allowed,
    /// nothing after it); false for "12a", "0.5 ", "", "nan", "inf" and numbers
    /// beyond the double range.
    bool readReal(double& out) const;

    /// The typed text in UTF-8.
    std::string text() const;

    /// Shows the text without sending a text event (a refusal, or a refresh).
    void showText(const std::string& text);
};

}  // namespace sarnox
