// Opening the help file with the program the desktop associates with its type.
#include "app/HelpLauncher.h"

#include "platform/WxText.h"

#include <memory>
#include <vector>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include "app/AppPaths.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"

namespace sarnox {

namespace {

/// Stands for the file in the command the MIME-type manager expands; put in
/// the file's place once the command is split into its arguments.
const char* const fileArgument = "GizmolHelpFileArgument";

/// Starts the open command of the file's type; false when its type has none.
bool startTypeHandler(const std::string& path) {
    const wxString extension = wxFileName(wx(path)).GetExt();
    if (extension.empty()) return false;
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
    if (!type) return false;
    wxString mimeType;
    type->GetMimeType(&mimeType);
    wxString command;
    if (!type->GetOpenCommand(&command, wxFileType::MessageParameters(fileArgument, mimeType)) || command.empty())
        return false;

    // Split first, then place the path: a path holding blanks, quotes or
    // shell characters stays one argument and is never read by a shell.
    wxArrayString words = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    std::vector<std::string> arguments;
    bool placed = false;
    for (wxString word : words) {
        if (word.Replace(fileArgument, wx(path)) > 0) placed = true;
        arguments.push_back(word.utf8_string());
    }
    if (arguments.empty()) return false;
    if (!placed) arguments.push_back(path);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    if (wxExecute(argv.data(), wxEXEC_ASYNC) <= 0) {
        logLine("Help: could not start " + arguments[0]);
        return false;
    }
    return true;
}

bool isHtml(const wxFileName& name) {
    const wxString extension = name.GetExt().Lower();
    return extension == "html" || extension == "htm";
}

}  // namespace

std::string helpFilePath() {
    return AppConfig::instance().readString("/help_file", basePath("help/SarnoxGizmolHelp.chm"));
}

HelpOpening openHelpFile(const std::string& path) {
    if (startTypeHandler(path)) return HelpOpening::TypeHandler;
    wxFileName page(wx(path));
    if (!isHtml(page)) page.SetExt("html");
    if (page.FileExists() && wxLaunchDefaultBrowser(wxFileName::FileNameToURL(page))) return HelpOpening::Browser;
    logLine("Help: no program opens " + path);
    return HelpOpening::Nothing;
}

}  // namespace sarnox
