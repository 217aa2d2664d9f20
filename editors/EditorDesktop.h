// EditorDesktop: opening links of editor windows in the web browser, replaceable by tests.
#pragma once

#include <string>

namespace sarnox {

/// The desktop service of editor windows: opening a link in the web browser.
/// The default one uses the desktop's browser; tests install one that
/// records the links. (Editors ask for files through platform/FileDialogs.)
/// GUI thread.
class EditorDesktop {
public:
    virtual ~EditorDesktop() = default;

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
