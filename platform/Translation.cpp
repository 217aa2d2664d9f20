// Lookup of user-visible texts in the window toolkit's translation catalogs.
#include "platform/Translation.h"

#include <wx/intl.h>
#include <wx/string.h>

namespace sarnox {

std::string tr(const std::string& text) {
    if (!wxLocale::GetSystemLanguage() || !wxGetLocale()) return text;
    return wxGetTranslation(wxString::FromUTF8(text.c_str())).utf8_string();
}

}  // namespace sarnox
