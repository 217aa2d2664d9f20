// The main window's status text, reached from below the GUI through a function the GUI installs.
#pragma once

#include <functional>
#include <string>

namespace sarnox {

/// Where modules put a one-line status text for the user. The GUI installs a
/// function that stores the text for the main window's status bar; without
/// one the texts are dropped. Tests install a recorder.
class StatusText {
public:
    using Sink = std::function<void(const std::string&)>;

    /// Installs the sink (an empty function removes it) and returns the
    /// previous one. GUI thread.
    static Sink install(Sink sink);

    /// Hands the text to the installed sink. GUI thread.
    static void show(const std::string& text);
};

}  // namespace sarnox
