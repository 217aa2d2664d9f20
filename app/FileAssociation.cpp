// The "*.gizmol" file association under the XDG data folder.
#include "app/FileAssociation.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/AtomicFileWriter.h"

namespace sarnox {

namespace {

void makeAssociationFolders(const std::string& path) {
    // Starting at index 1 skips the root slash. "/a/b/c" creates "/a", then "/a/b", then "/a/b/c";
    // mkdir results are ignored, so folders that already exist are passed over.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file yields a marker that differs from both texts update writes, so the file
    // is always written again.
    if (!in) return std::string("\x01missing");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

FileAssociation::FileAssociation(std::string dataHome, std::string executable)
    : dataHome_(std::move(dataHome)), executable_(std::move(executable)) {}

std::string FileAssociation::mimePackageText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-gizmol\">\n"
           "    <comment>Gizmol Patch File</comment>\n"
           "    <glob pattern=\"*.gizmol\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string FileAssociation::quotedExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += "\\\\";
        else if (c == '%') value += "%%";
        else if (c == '\n') value += "\\n";
        else value += c;
    }
    return value;
}

std::string FileAssociation::desktopEntryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Sarnox Gizmol\n"
           "Comment=Modular audio, MIDI and spectral processing\n"
           "Exec=" + quotedExecArgument(executable_) + " %f\n"
           "MimeType=application/x-gizmol;\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Audio;\n";
}

std::string FileAssociation::currentExecutable() {
    char buffer[4096];
    // readlink writes no terminator, so the string is built from the returned length. A failure
    // gives an empty string, which update treats as nothing to do.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool FileAssociation::writeWhenDifferent(const std::string& path, const std::string& text) {
    // When the file already holds this text, nothing is written and no database tool is started.
    if (readWhole(path) == text) return false;
    std::size_t slash = path.rfind('/');
    // Parent folders are created only for a path whose last slash is past the root.
    if (slash != std::string::npos && slash > 0) makeAssociationFolders(path.substr(0, slash));
    try {
        AtomicFileWriter::writeFile(path, text);
        return true;
    } catch (const FileWriteError&) {
        // A failed write counts as "not written", so the matching database tool is not run.
        return false;
    }
}

void FileAssociation::startInBackground(const char* tool, const std::string& argument) {
    // Two forks: the middle process exits at once and is reaped here, the
    // tool is adopted by init, so nothing waits for it and no zombie stays.
    const char* argv[] = {tool, argument.c_str(), nullptr};
    pid_t middle = ::fork();
    // If fork fails, the tool is simply not run.
    if (middle < 0) return;
    if (middle == 0) {
        pid_t toolProcess = ::fork();
        // The grandchild runs the tool. _exit(127) covers a failed exec without running the
        // parent's exit handlers.
        if (toolProcess == 0) {
            ::execvp(tool, const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(middle, &status, 0);
}

bool FileAssociation::update() {
    // Without a data folder or a known executable, nothing is written and the result is false.
    if (dataHome_.empty() || executable_.empty()) return false;
    bool mimeWritten = writeWhenDifferent(dataHome_ + "/mime/packages/gizmol.xml", mimePackageText());
    bool desktopWritten = writeWhenDifferent(dataHome_ + "/applications/gizmol.desktop", desktopEntryText());
    // Each database tool runs only for the folder whose file actually changed.
    if (mimeWritten) startInBackground("update-mime-database", dataHome_ + "/mime");
    if (desktopWritten) startInBackground("update-desktop-database", dataHome_ + "/applications");
    return mimeWritten || desktopWritten;
}

}  // namespace sarnox
