// What the MIDI port classes of this folder share about RtMidi (included by their sources only).
#pragma once

#include <string>

#include "platform/JackServer.h"
#include "platform/MidiSystem.h"
#include "platform/MidiSystemPort.h"

namespace sarnox {

/// The client name the program's MIDI ports are registered under.
inline const char* const midiClientName = "Gizmol";

/// Whether the API can be used now: always for the ALSA sequencer; for JACK,
/// when a server answers. RtMidi's JACK output makes a new ring buffer each
/// time it tries to open its client and frees only the last one, so without a
/// server every listing or opening of a port would leave buffers behind: ask
/// first, and leave RtMidi alone when nobody answers. GUI thread; takes no lock.
inline bool midiApiReachable(MidiApi api) {
    return api != MidiApi::JackMidi || jackServerAnswers();
}

/// The port to open: `index` when its name is `name`, else the first port of
/// that name, else -1. GUI thread; takes no lock.
inline int findMidiPort(MidiSystemPort& port, int index, const std::string& name) {
    const unsigned int count = port.portCount();
    if (index >= 0 && static_cast<unsigned int>(index) < count && port.portName(static_cast<unsigned int>(index)) == name)
        return index;
    for (unsigned int i = 0; i < count; ++i)
        if (port.portName(i) == name) return static_cast<int>(i);
    return -1;
}

/// Opens the port named `name` (at `index` when it is still there) under our
/// port name `ownName`; true when open. RtMidi opens ports by number and lists
/// them anew each time, so a port of another program that comes or goes in
/// between can shift the numbers: the name at the number is checked after
/// opening, and the port opened again when it differs. GUI thread; takes no lock.
inline bool openMidiPortNamed(MidiSystemPort& port, int index, const std::string& name, const std::string& ownName) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int number = findMidiPort(port, index, name);
        if (number < 0) return false;
        if (!port.openPort(static_cast<unsigned int>(number), ownName)) return false;
        if (port.portName(static_cast<unsigned int>(number)) == name) return true;
        port.closePort();
        index = -1;
    }
    return false;
}

}  // namespace sarnox
