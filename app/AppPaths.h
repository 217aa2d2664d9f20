// Where the program finds its base directory and the user's XDG folders.
#pragma once

#include <string>

namespace sarnox {

/// $XDG_DATA_HOME, else ~/.local/share (empty when neither HOME nor the variable is set).
std::string xdgDataHome();

/// $XDG_STATE_HOME, else ~/.local/state (empty when neither is set).
std::string xdgStateHome();

/// The folder the program uses as base directory when the user gives none:
/// "gizmol" under the XDG data folder.
std::string fallbackBaseDirectory();

/// The base directory in use: "/base_dir" of the configuration, or the
/// fallback when that is empty. GUI thread.
std::string baseDirectory();

/// A path inside the base directory ("layouts/default.gizmol" ...). GUI thread.
std::string basePath(const std::string& relative);

}  // namespace sarnox
