// Opening the help file with the program the desktop associates with its type.
#pragma once

#include <string>

namespace sarnox {

/// The help file: "/help_file", else "help/SarnoxGizmolHelp.chm" in the base directory.
std::string helpFilePath();

/// How the help file was opened.
enum class HelpOpening {
    TypeHandler,  ///< the open command of its file type was started
    Browser,      ///< an HTML page went to the default browser
    Nothing       ///< no program for its type and no HTML page: nothing opened
};

/// Opens the help file through the open command the MIME-type manager
/// knows for its extension, without waiting for it; the path is one argument
/// of that command, never read by a shell. When its type has no open
/// command, an HTML help file, or an HTML page of the same name beside it,
/// goes to the default browser. GUI thread.
HelpOpening openHelpFile(const std::string& path);

}  // namespace sarnox
