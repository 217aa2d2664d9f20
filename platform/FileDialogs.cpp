// The installed file dialogs.
#include "platform/FileDialogs.h"

#include <atomic>
#include <filesystem>

namespace sarnox {

namespace {
// Null until the shell or a test installs dialogs; atomic so installed() can read it from any
// thread without a lock.
std::atomic<FileDialogs*> installedDialogs{nullptr};
}

FileDialogs* FileDialogs::install(FileDialogs* dialogs) { return installedDialogs.exchange(dialogs); }

FileDialogs* FileDialogs::installed() { return installedDialogs.load(); }

std::string FileDialogs::folderOf(const std::string& path) {
    // parent_path drops the last component, so "/a/b/song.wav" gives "/a/b" and a bare "song.wav"
    // gives an empty string.
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace sarnox
