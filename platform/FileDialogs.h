// The modal file and folder dialogs, reached through an interface the GUI fills in.
#pragma once

#include <string>
#include <vector>

namespace sarnox {

/// What a file dialog asks for.
enum class FileDialogKind {
    Open,         ///< one existing file
    Save,         ///< one file name to write (no overwrite question)
    OpenSeveral,  ///< one or more existing files
};

/// Modal file and folder dialogs in front of the main window. Code below the
/// GUI (plug-in requests, bank files) asks through the installed object only,
/// so it builds and tests without a display; the GUI installs one that opens
/// the toolkit's dialogs, tests install one that answers from a script.
/// Without one installed there are no dialogs: callers treat that as a cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    /// Asks for a folder; message is the dialog's text, defaultFolder where it
    /// starts (empty: the toolkit's choice). True with the folder when the
    /// user confirmed. GUI thread.
    virtual bool chooseFolder(const std::string& message, const std::string& defaultFolder,
                              std::string& folder) = 0;

    /// Asks for files. wildcard is in the toolkit's form ("Name (*.ext)|*.ext|...",
    /// empty: every file). True with at least one path when the user confirmed;
    /// only OpenSeveral gives more than one. GUI thread.
    virtual bool chooseFiles(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                             const std::string& wildcard, std::vector<std::string>& paths) = 0;

    /// Installs the dialogs (not owned; null: none) and returns the previous
    /// ones. GUI thread.
    static FileDialogs* install(FileDialogs* dialogs);

    /// The installed dialogs, or null. Any thread; lock-free.
    static FileDialogs* installed();
};

}  // namespace sarnox
