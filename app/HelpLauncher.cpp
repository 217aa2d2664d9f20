// Opening the help file with the program the desktop associates with its type.
#include "app/HelpLauncher.h"

#include "platform/WxText.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include "app/AppPaths.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// Stands for the file in the command the MIME-type manager expands; put in
/// the file's place once the command is split into its arguments.
const char* const fileArgument = "GizmolHelpFileArgument";

/// What came of handing a file to the open command of its type.
enum class HandlerStart { Started, NoCommand, Failed };

/// Starts the open command of the file's type.
HandlerStart startTypeHandler(const std::string& path) {
    const wxString extension = wxFileName(wx(path)).GetExt();
    if (extension.empty()) return HandlerStart::NoCommand;
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
    if (!type) return HandlerStart::NoCommand;
    wxString mimeType;
    type->GetMimeType(&mimeType);
    wxString command;
    if (!type->GetOpenCommand(&command, wxFileType::MessageParameters(fileArgument, mimeType)) || command.empty())
        return HandlerStart::NoCommand;

    // Split first, then place the path: a path holding blanks, quotes or
    // shell characters stays one argument and is never read by a shell.
    wxArrayString words = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    std::vector<std::string> arguments;
    bool placed = false;
    for (wxString word : words) {
        if (word.Replace(fileArgument, wx(path)) > 0) placed = true;
        arguments.push_back(word.utf8_string());
    }
    if (arguments.empty()) return HandlerStart::NoCommand;
    if (!placed) arguments.push_back(path);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    if (wxExecute(argv.data(), wxEXEC_ASYNC) <= 0) {
        logLine("Help: could not start " + arguments[0]);
        return HandlerStart::Failed;
    }
    return HandlerStart::Started;
}

bool isHtml(const std::string& path) {
    const wxString extension = wxFileName(wx(path)).GetExt().Lower();
    return extension == "html" || extension == "htm";
}

/// The path from the root: a handler given "-x.chm" would read an option.
std::string absoluteHelpPath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code failed;
    const std::filesystem::path whole = std::filesystem::absolute(path, failed);
    return failed ? "./" + path : whole.string();
}

bool regularHelpFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// The default browser's own failure is reported in the box, not by the toolkit.
bool openHelpPageInBrowser(const std::string& page) {
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(wxFileName::FileNameToURL(wxFileName(wx(page))));
}

}  // namespace

std::string helpFilePath() {
    const std::string configured = AppConfig::instance().readString("/help_file", "");
    return configured.empty() ? basePath("help/SarnoxGizmolHelp.chm") : configured;
}

HelpOpening openHelpFile(const std::string& path) {
    const std::string file = absoluteHelpPath(path);
    std::vector<std::string> lookedFor{file};
    if (!isHtml(file)) lookedFor.push_back(std::filesystem::path(file).replace_extension(".html").string());

    std::string report;
    for (const std::string& candidate : lookedFor) {
        std::string why;
        if (!regularHelpFile(candidate)) {
            why = tr("not found");
        } else {
            const HandlerStart handler = startTypeHandler(candidate);
            if (handler == HandlerStart::Started) return HelpOpening::TypeHandler;
            if (isHtml(candidate) && openHelpPageInBrowser(candidate)) return HelpOpening::Browser;
            if (isHtml(candidate)) why = tr("the web browser could not be started");
            else if (handler == HandlerStart::Failed) why = tr("the program for this kind of file could not be started");
            else why = tr("no program opens this kind of file");
        }
        report += candidate + ": " + why + "\n";
    }
    logLine("Help: nothing opened\n" + report.substr(0, report.size() - 1));
    UserNotifier::error(tr("Help"), tr("The help could not be opened.") + "\n\n" + report + "\n" +
                                        tr("The key \"help_file\" in ") + AppConfig::instance().filePath() +
                                        tr(" names another help file."));
    return HelpOpening::Nothing;
}

}  // namespace sarnox
