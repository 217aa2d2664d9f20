// Labels of controllers and notes for the parameters of the MIDI stream processors.
#include "midi/MidiStreamRules.h"

#include <cstdio>

#include "engine/DspTables.h"

namespace sarnox {

namespace {
std::string rightAligned3(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", number);
    return text;
}
}  // namespace

std::string controllerLabel(int controller) {
    const int n = controller & 0x7F;
    return " CC#" + rightAligned3(n) + " : " + midiControllerNames[static_cast<std::size_t>(n)];
}

std::string noteLabel(int note) {
    const int n = note & 0x7F;
    return midiNoteNames[static_cast<std::size_t>(n)] + " Note:" + rightAligned3(n);
}

}  // namespace sarnox
