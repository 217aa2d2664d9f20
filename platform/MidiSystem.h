// The machine's MIDI ports through RtMidi: which MIDI API is used and the names of its ports.
#pragma once

#include <string>
#include <vector>

namespace sarnox {

/// The MIDI API the ports come from.
enum class MidiApi {
    /// The ALSA sequencer (the program's default).
    AlsaSequencer,
    /// JACK MIDI (a running JACK server).
    JackMidi,
};

/// The system side of the MIDI ports: the API chosen for the whole program and
/// the ports it lists. Output ports are those the program can send to, input
/// ports those it can receive from, each numbered from 0 in the API's order.
/// A system without the API (no sequencer device, no JACK server) lists none.
class MidiSystem {
public:
    /// Chooses the API for ports listed and opened from now on. GUI thread; takes no lock.
    static void setApi(MidiApi api);

    /// The API in use. Any thread; lock-free.
    static MidiApi api();

    /// "ALSA" or "JACK" to the API; anything else is the default, the ALSA
    /// sequencer (case-insensitive). Any thread; lock-free.
    static MidiApi apiFromName(const std::string& name);

    /// The names of the output ports, in the API's order. GUI thread; takes no lock.
    static std::vector<std::string> outputPortNames();

    /// The names of the input ports, in the API's order. GUI thread; takes no lock.
    static std::vector<std::string> inputPortNames();
};

}  // namespace sarnox
