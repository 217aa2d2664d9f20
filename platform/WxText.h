// Texts handed to the window toolkit: this program's UTF-8 strings as toolkit strings, translated or not.
#pragma once

#include <string>

#include <wx/string.h>

#include "platform/Translation.h"

namespace sarnox {

/// The toolkit string holding a UTF-8 text.
inline wxString wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

/// The toolkit string holding the translation of an English text.
inline wxString T(const char* text) { return wx(tr(text)); }

}  // namespace sarnox
