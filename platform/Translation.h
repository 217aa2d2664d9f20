// Lookup of user-visible texts in the window toolkit's translation catalogs.
#pragma once

#include <string>

namespace sarnox {

/// The translation of a user-visible text (UTF-8 in, UTF-8 out); the text
/// itself when no catalog holds it or no locale is set. GUI thread.
std::string tr(const std::string& text);

}  // namespace sarnox
