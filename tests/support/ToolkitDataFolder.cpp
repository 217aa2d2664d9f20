// GLib's user data folder kept in a temporary folder for the whole run of a GUI test program.
#include "support/ToolkitDataFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <glib.h>

namespace sarnox::test {

ToolkitDataFolder::ToolkitDataFolder() {
    const char* value = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> before = value ? std::optional<std::string>(value) : std::nullopt;
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    g_get_user_data_dir();  // GLib keeps this answer for the rest of the process
    if (before)
        ::setenv("XDG_DATA_HOME", before->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace sarnox::test
