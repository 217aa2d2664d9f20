// The keys a plug-in's editor receives: the window toolkit's key codes as plug-in characters and virtual keys.
#pragma once

#include <cstdint>

namespace sarnox {

/// A key as effEditKeyDown / effEditKeyUp take it.
struct VstKey {
    int character = 0;   ///< the index argument
    int virtualKey = 0;  ///< the value argument (VKEY_*), 0 for none

    bool operator==(const VstKey& other) const {
        return character == other.character && virtualKey == other.virtualKey;
    }
};

/// The plug-in key for a toolkit key code (wxKeyEvent::GetKeyCode): the
/// virtual key from the table of special keys (0 for keys not in it); the
/// character 0 for the toolkit's special keys (codes from 300 up), the
/// lower-case letter for "A" to "Z", else the code itself. VKEY_NEXT and
/// VKEY_ENTER are never produced. Any thread; lock-free.
VstKey vstKeyForToolkitKey(int keyCode);

}  // namespace sarnox
