// EditorDesktop: the file dialogs and the web browser that editor windows use, replaceable by tests.
#pragma once

#include <string>
#include <vector>

class wxWindow;

namespace sarnox {

/// What a file dialog answered.
struct FileChoice {
    /// True when the user confirmed; paths and folder are empty otherwise.
    bool confirmed = false;
    /// The chosen files with their folders, in the dialog's order.
    std::vector<std::string> paths;
    /// The folder the dialog ended in.
    std::string folder;
};

/// The desktop services of editor windows: modal file dialogs and opening a
/// link in the web browser. The default one uses the window toolkit's file
/// dialogs and the desktop's browser; tests install one that answers from a
/// script and records the links. GUI thread.
class EditorDesktop {
public:
    virtual ~EditorDesktop() = default;

    /// A modal dialog for opening one or more existing files, starting in
    /// folder (empty: the current one), offering the file types of wildcard
    /// (the toolkit's "Name|*.ext|..." form).
    virtual FileChoice chooseFilesToOpen(wxWindow* parent, const std::string& message, const std::string& folder,
                                         const std::string& wildcard) = 0;

    /// A modal dialog in save style for one file of any type, starting in folder.
    virtual FileChoice chooseFileToSave(wxWindow* parent, const std::string& message, const std::string& folder) = 0;

    /// Opens a link that isOpenableLink accepted in the user's web browser,
    /// without waiting for it; false when nothing could be started.
    virtual bool openLink(const std::string& url) = 0;

    /// The desktop in use (the toolkit's when none is installed).
    static EditorDesktop& current();
    /// Installs a desktop (not owned; null restores the toolkit's) and returns
    /// the previous one.
    static EditorDesktop* install(EditorDesktop* desktop);

    /// True for links editors may hand to the browser: an http, https, ftp or
    /// mailto address (scheme in any case) without blanks or control
    /// characters. Local files, programs and every other scheme are refused.
    static bool isOpenableLink(const std::string& url);
};

}  // namespace sarnox
