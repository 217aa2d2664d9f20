// The desktop's browser behind EditorDesktop, and the check of openable links.
#include "editors/EditorDesktop.h"

#include "platform/WxText.h"

#include <cctype>

#include <wx/utils.h>

namespace sarnox {

namespace {

class WxEditorDesktop : public EditorDesktop {
public:
    bool openLink(const std::string& url) override {
        // The toolkit starts the desktop's opener with the address as its one
        // argument; no shell sees it.
        return isOpenableLink(url) && wxLaunchDefaultBrowser(wx(url));
    }
};

WxEditorDesktop& toolkitDesktop() {
    static WxEditorDesktop desktop;
    return desktop;
}

EditorDesktop* installedDesktop = nullptr;

}  // namespace

EditorDesktop& EditorDesktop::current() { return installedDesktop ? *installedDesktop : toolkitDesktop(); }

EditorDesktop* EditorDesktop::install(EditorDesktop* desktop) {
    EditorDesktop* previous = installedDesktop;
    installedDesktop = desktop;
    return previous;
}

bool EditorDesktop::isOpenableLink(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon + 1 >= url.size()) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

}  // namespace sarnox
