// GLib's user data folder kept in a temporary folder for the whole run of a GUI test program.
#pragma once

#include "support/TempDir.h"

namespace sarnox::test {

/// GLib reads the user's data folder (XDG_DATA_HOME) once per process, the
/// first time anything asks, and GTK keeps its list of recently used files
/// there (the main window's file history adds to it). Tests that point
/// XDG_DATA_HOME at a folder of their own, for the program's own code, would
/// leave GTK writing into the folder of whichever test asked first, after
/// that folder is gone. Made before the toolkit starts, this gives GLib a
/// folder of its own that lasts as long as the object; the variable itself
/// is left as it was.
class ToolkitDataFolder {
public:
    ToolkitDataFolder();

private:
    TempDir folder_;
};

}  // namespace sarnox::test
