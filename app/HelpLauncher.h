// Opening the help file with the program the desktop associates with its type.
#pragma once

#include <string>

namespace sarnox {

/// The help file: "/help_file", else "help/SarnoxGizmolHelp.chm" in the base
/// directory (an empty "/help_file" counts as none).
std::string helpFilePath();

/// How the help file was opened.
enum class HelpOpening {
    TypeHandler,  ///< the open command of its file type was started
    Browser,      ///< an HTML page went to the default browser
    Nothing       ///< nothing could be opened: the user was told what was looked for
};

/// Opens the help file, else the HTML page of the same name beside it (the
/// program's data ship "help/SarnoxGizmolHelp.html"): an existing file goes
/// to the open command the MIME-type manager knows for its extension, started
/// without waiting, as one argument of that command that no shell reads; an
/// HTML page no command opens goes to the default browser. A relative path
/// counts from the working directory and is handed over absolute, so that no
/// path reads as an option of the command. When nothing opens, an error box
/// "Help" names each file looked for, why it did not open, and the
/// configuration key that names the help file. GUI thread.
HelpOpening openHelpFile(const std::string& path);

}  // namespace sarnox
