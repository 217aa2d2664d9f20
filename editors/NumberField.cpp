// A one-line text field for a number an editor checks before writing it, read in the C locale.
#include "editors/NumberField.h"

#include <climits>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/NumberText.h"

namespace sarnox {

NumberField::NumberField(wxWindow* parent, int id, const std::string& text)
    : wxTextCtrl(parent, id, wxString::FromUTF8(text.c_str()), wxDefaultPosition, wxDefaultSize,
                 wxTE_PROCESS_ENTER) {}

namespace {

/// Blanks before a number are passed over, as the C library's readers do; the
/// number itself must end the text.
bool endsInBlank(const std::string& text) {
    return !text.empty() && std::string_view(" \t\n\v\f\r").find(text.back()) != std::string_view::npos;
}

}  // namespace

bool NumberField::readWhole(int& out) const {
    const std::string typed = text();
    if (endsInBlank(typed)) return false;
    const std::optional<long long> number = parseInteger(typed, INT_MIN, INT_MAX);
    if (!number) return false;
    out = static_cast<int>(*number);
    return true;
}

bool NumberField::readReal(double& out) const {
    // A NaN passes every "outside the range" test and an infinity is no
    // bound: neither may reach a parameter.
    const std::string typed = text();
    if (endsInBlank(typed)) return false;
    const std::optional<double> number = parseDouble(typed);
    if (!number || !std::isfinite(*number)) return false;
    out = *number;
    return true;
}

std::string NumberField::text() const { return GetValue().utf8_string(); }

void NumberField::showText(const std::string& text) { ChangeValue(wxString::FromUTF8(text.c_str())); }

}  // namespace sarnox
