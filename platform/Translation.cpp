// Lookup of user-visible texts in the window toolkit's translation catalogs.
#include "platform/Translation.h"

#include <wx/intl.h>
#include <wx/string.h>

namespace sarnox {

std::string tr(const std::string& text) {
    // Asking the toolkit for the system language reads the environment and
    // matches it against its language table (milliseconds each time): the
    // answer is taken once, on the first text translated while a locale is
    // set (without one, as in the command-line programs, it is never needed).
    if (!wxGetLocale()) return text;
    static const bool systemLanguageKnown = wxLocale::GetSystemLanguage() != 0;
    if (!systemLanguageKnown) return text;
    return wxGetTranslation(wxString::FromUTF8(text.c_str())).utf8_string();
}

}  // namespace sarnox
