// Tests of the key table: toolkit key codes as the characters and virtual keys a plug-in's editor receives.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include "platform/VstAbi.h"
#include "vst/VstKeyTable.h"

namespace sarnox {
namespace {

// Checks vstKeyForToolkitKey, which turns a wxWidgets key code into a VstKey holding a character
// and a virtual key. Letters come out lower case with no virtual key. Backspace, tab, return,
// escape, space and delete get both their ASCII code and a virtual key, while their numpad forms
// get only the virtual key. F13, menu and numpad begin get neither. A second test walks codes
// below WXK_SPECIAL1 to show that two virtual keys are never produced.
struct KeyCase {
    int code;
    // This is 0 where the key is expected to give no character.
    int character;
    // This is 0 where the key is expected to give no virtual key.
    int virtualKey;
};

TEST(VstKeyTableTest, ToolkitKeysBecomeCharactersAndVirtualKeys) {
    const KeyCase cases[] = {
        {'A', 'a', 0},
        {'Z', 'z', 0},
        {'1', '1', 0},
        {';', ';', 0},
        {WXK_BACK, 8, VKEY_BACK},
        {WXK_TAB, 9, VKEY_TAB},
        {WXK_NUMPAD_TAB, 0, VKEY_TAB},
        {WXK_RETURN, 13, VKEY_RETURN},
        {WXK_NUMPAD_ENTER, 0, VKEY_RETURN},
        {WXK_ESCAPE, 27, VKEY_ESCAPE},
        {WXK_SPACE, 32, VKEY_SPACE},
        {WXK_DELETE, 127, VKEY_DELETE},
        {WXK_NUMPAD_DELETE, 0, VKEY_DELETE},
        {WXK_CLEAR, 0, VKEY_CLEAR},
        {WXK_PAUSE, 0, VKEY_PAUSE},
        {WXK_END, 0, VKEY_END},
        {WXK_NUMPAD_HOME, 0, VKEY_HOME},
        {WXK_LEFT, 0, VKEY_LEFT},
        {WXK_NUMPAD_UP, 0, VKEY_UP},
        {WXK_RIGHT, 0, VKEY_RIGHT},
        {WXK_DOWN, 0, VKEY_DOWN},
        {WXK_PAGEUP, 0, VKEY_PAGEUP},
        {WXK_NUMPAD_PAGEUP, 0, VKEY_PAGEUP},
        {WXK_PAGEDOWN, 0, VKEY_PAGEDOWN},
        {WXK_NUMPAD_PAGEDOWN, 0, VKEY_PAGEDOWN},
        {WXK_SELECT, 0, VKEY_SELECT},
        {WXK_PRINT, 0, VKEY_PRINT},
        {WXK_SNAPSHOT, 0, VKEY_SNAPSHOT},
        {WXK_INSERT, 0, VKEY_INSERT},
        {WXK_HELP, 0, VKEY_HELP},
        {WXK_NUMPAD0, 0, VKEY_NUMPAD0},
        {WXK_NUMPAD9, 0, VKEY_NUMPAD9},
        {WXK_MULTIPLY, 0, VKEY_MULTIPLY},
        {WXK_NUMPAD_ADD, 0, VKEY_ADD},
        {WXK_SEPARATOR, 0, VKEY_SEPARATOR},
        {WXK_NUMPAD_SUBTRACT, 0, VKEY_SUBTRACT},
        {WXK_DECIMAL, 0, VKEY_DECIMAL},
        {WXK_NUMPAD_DIVIDE, 0, VKEY_DIVIDE},
        {WXK_F1, 0, VKEY_F1},
        {WXK_F4, 0, VKEY_F4},
        {WXK_NUMPAD_F1, 0, VKEY_F1},
        {WXK_NUMPAD_F4, 0, VKEY_F4},
        {WXK_F5, 0, VKEY_F5},
        {WXK_F12, 0, VKEY_F12},
        {WXK_F13, 0, 0},
        {WXK_NUMLOCK, 0, VKEY_NUMLOCK},
        {WXK_SCROLL, 0, VKEY_SCROLL},
        {WXK_SHIFT, 0, VKEY_SHIFT},
        {WXK_CONTROL, 0, VKEY_CONTROL},
        {WXK_ALT, 0, VKEY_ALT},
        {WXK_NUMPAD_EQUAL, 0, VKEY_EQUALS},
        {WXK_MENU, 0, 0},
        {WXK_NUMPAD_BEGIN, 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.code);
        const VstKey key = vstKeyForToolkitKey(c.code);
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.virtualKey, c.virtualKey);
    }
}

TEST(VstKeyTableTest, NextAndEnterAreNeverProduced) {
    // Every code from 0 up to, but not including, WXK_SPECIAL1 is tried, so no key in that range
    // yields these two.
    for (int code = 0; code < WXK_SPECIAL1; ++code) {
        const int virtualKey = vstKeyForToolkitKey(code).virtualKey;
        EXPECT_NE(virtualKey, VKEY_NEXT) << code;
        EXPECT_NE(virtualKey, VKEY_ENTER) << code;
    }
}

}  // namespace
}  // namespace sarnox
