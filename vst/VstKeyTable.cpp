// The keys a plug-in's editor receives: the window toolkit's key codes as plug-in characters and virtual keys.
#include "vst/VstKeyTable.h"

#include <wx/defs.h>

#include "platform/VstAbi.h"

namespace sarnox {

namespace {

int virtualKeyFor(int code) {
    // Each range maps by offset, relying on both enumerations being contiguous: WXK_F3 gives
    // VKEY_F1 + 2, and WXK_NUMPAD_F2 also gives VKEY_F1 + 1.
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return VKEY_NUMPAD0 + (code - WXK_NUMPAD0);
    if (code >= WXK_F1 && code <= WXK_F12) return VKEY_F1 + (code - WXK_F1);
    if (code >= WXK_NUMPAD_F1 && code <= WXK_NUMPAD_F4) return VKEY_F1 + (code - WXK_NUMPAD_F1);
    // Keypad variants share the virtual key of their main-keyboard twin, and any code not listed
    // gives 0.
    switch (code) {
    case WXK_BACK: return VKEY_BACK;
    case WXK_TAB:
    case WXK_NUMPAD_TAB: return VKEY_TAB;
    case WXK_CLEAR: return VKEY_CLEAR;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return VKEY_RETURN;
    case WXK_PAUSE: return VKEY_PAUSE;
    case WXK_ESCAPE: return VKEY_ESCAPE;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE: return VKEY_SPACE;
    case WXK_END:
    case WXK_NUMPAD_END: return VKEY_END;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: return VKEY_HOME;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return VKEY_LEFT;
    case WXK_UP:
    case WXK_NUMPAD_UP: return VKEY_UP;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return VKEY_RIGHT;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return VKEY_DOWN;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: return VKEY_PAGEUP;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: return VKEY_PAGEDOWN;
    case WXK_SELECT: return VKEY_SELECT;
    case WXK_PRINT: return VKEY_PRINT;
    case WXK_SNAPSHOT: return VKEY_SNAPSHOT;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT: return VKEY_INSERT;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: return VKEY_DELETE;
    case WXK_HELP: return VKEY_HELP;
    case WXK_MULTIPLY:
    case WXK_NUMPAD_MULTIPLY: return VKEY_MULTIPLY;
    case WXK_ADD:
    case WXK_NUMPAD_ADD: return VKEY_ADD;
    case WXK_SEPARATOR:
    case WXK_NUMPAD_SEPARATOR: return VKEY_SEPARATOR;
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT: return VKEY_SUBTRACT;
    case WXK_DECIMAL:
    case WXK_NUMPAD_DECIMAL: return VKEY_DECIMAL;
    case WXK_DIVIDE:
    case WXK_NUMPAD_DIVIDE: return VKEY_DIVIDE;
    case WXK_NUMLOCK: return VKEY_NUMLOCK;
    case WXK_SCROLL: return VKEY_SCROLL;
    case WXK_SHIFT: return VKEY_SHIFT;
    case WXK_CONTROL: return VKEY_CONTROL;
    case WXK_ALT: return VKEY_ALT;
    case WXK_NUMPAD_EQUAL: return VKEY_EQUALS;
    default: return 0;
    }
}

}  // namespace

VstKey vstKeyForToolkitKey(int keyCode) {
    VstKey key;
    key.virtualKey = virtualKeyFor(keyCode);
    // Codes from WXK_START up are the toolkit's special keys and get character 0. Lower codes such
    // as WXK_RETURN (13), WXK_SPACE (32) and WXK_DELETE (127) keep their code as the character and
    // also get a virtual key. "A" (65) becomes "a" (97) with virtual key 0, and "1" stays 49.
    if (keyCode >= WXK_START)
        key.character = 0;
    else if (keyCode >= 'A' && keyCode <= 'Z')
        key.character = keyCode - 'A' + 'a';
    else
        key.character = keyCode;
    return key;
}

}  // namespace sarnox
