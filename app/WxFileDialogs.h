// The file and folder dialogs of the window toolkit, in front of the main window.
#pragma once

#include "platform/FileDialogs.h"

namespace sarnox {

/// FileDialogs through the toolkit's modal dialogs, parented to the
/// application's top window. Installed at start-up. GUI thread.
class WxFileDialogs : public FileDialogs {
public:
    bool chooseFolder(const std::string& message, const std::string& defaultFolder, std::string& folder) override;
    bool chooseFiles(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                     const std::string& wildcard, std::vector<std::string>& paths) override;
    bool chooseFilesNamed(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                          const std::string& defaultName, const std::string& wildcard,
                          std::vector<std::string>& paths) override;
};

}  // namespace sarnox
