// Where the patchbay's hover texts go: to the shell (field 0 of the main window's status bar).
#pragma once

#include <functional>
#include <string>

namespace sarnox {

/// Shows a hover text of the patchbay. By default it goes to the installed
/// PatchbayShell (nothing when there is none). GUI thread.
void showHoverText(const std::string& text);

/// Replaces where hover texts go (an empty function: back to the shell);
/// answers the previous sink. GUI thread.
std::function<void(const std::string&)> setHoverTextSink(std::function<void(const std::string&)> sink);

}  // namespace sarnox
