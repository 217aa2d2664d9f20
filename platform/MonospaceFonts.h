// The font files of a bold and a bold-italic monospaced face on this system.
#pragma once

#include <string>

namespace sarnox {

/// Font files the patchbay draws its labels with.
struct MonospaceFonts {
    std::string bold;        ///< empty when none was found
    std::string boldItalic;  ///< empty when none was found

    /// Asks fontconfig for a bold and a bold-italic monospaced face, falling
    /// back to a few fixed paths of the usual Debian font packages; a face
    /// that is nowhere to be found stays empty. Any thread.
    static MonospaceFonts find();
};

}  // namespace sarnox
