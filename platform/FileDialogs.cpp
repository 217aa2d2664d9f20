// The installed file dialogs.
#include "platform/FileDialogs.h"

#include <atomic>

namespace sarnox {

namespace {
std::atomic<FileDialogs*> installedDialogs{nullptr};
}

FileDialogs* FileDialogs::install(FileDialogs* dialogs) { return installedDialogs.exchange(dialogs); }

FileDialogs* FileDialogs::installed() { return installedDialogs.load(); }

}  // namespace sarnox
