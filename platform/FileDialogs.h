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

/// Modal file and folder dialogs in front of the main window: the one way the
/// program asks for files (plug-in requests and bank files, the editors' file
/// selector and media-pool button, the media pool window, the shell's layout
/// and group files). Callers ask through the installed object only, so they
/// build and test without a display; the shell installs one that opens the
/// toolkit's dialogs (WxFileDialogs), tests install one that answers from a
/// script. Without one installed there are no dialogs: callers treat that as
/// a cancel.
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

    /// As chooseFiles, with the file name the dialog offers at first (empty:
    /// none), as a Save dialog offers the layout's name. The default asks
    /// chooseFiles without the name. GUI thread.
    virtual bool chooseFilesNamed(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                                  const std::string& defaultName, const std::string& wildcard,
                                  std::vector<std::string>& paths) {
        return chooseFiles(kind, message, defaultFolder, wildcard, paths);
    }

    /// The folder of a chosen path (the dialog's folder when it was
    /// confirmed), for remembering where the next dialog starts.
    static std::string folderOf(const std::string& path);

    /// Installs the dialogs (not owned; null: none) and returns the previous
    /// ones. GUI thread.
    static FileDialogs* install(FileDialogs* dialogs);

    /// The installed dialogs, or null. Any thread; lock-free.
    static FileDialogs* installed();
};

}  // namespace sarnox
