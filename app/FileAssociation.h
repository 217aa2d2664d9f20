// The desktop's association of "*.gizmol" files with the program: a shared-mime-info type and a desktop entry.
#pragma once

#include <string>

namespace sarnox {

/// Writes, under the XDG data folder, the MIME type "application/x-gizmol"
/// ("Gizmol Patch File", "*.gizmol") in mime/packages/gizmol.xml and the
/// desktop entry applications/gizmol.desktop that opens such files with the
/// executable. Each file is written only when it is missing or differs; when
/// one was written, the desktop's database tools are started in the
/// background and their results ignored. Failures (no rights, no folder)
/// are ignored. GUI thread.
class FileAssociation {
public:
    /// dataHome: the XDG data folder; executable: the program's absolute path.
    FileAssociation(std::string dataHome, std::string executable);

    /// Writes what is missing or different; true when something was written.
    bool update();

    /// The desktop entry's text.
    std::string desktopEntryText() const;

    /// The shared-mime-info package's text.
    static std::string mimePackageText();

    /// The executable path as one quoted argument of a desktop entry's Exec
    /// key: in double quotes, with '"', '`', '$' and '\' escaped for the
    /// quoting and then every backslash doubled for the string value, '%'
    /// doubled as a field code escape.
    static std::string quotedExecArgument(const std::string& path);

    /// The program's own executable (from /proc/self/exe); empty when unknown.
    static std::string currentExecutable();

private:
    static bool writeWhenDifferent(const std::string& path, const std::string& text);
    static void startInBackground(const char* tool, const std::string& argument);

    std::string dataHome_;
    std::string executable_;
};

}  // namespace sarnox
