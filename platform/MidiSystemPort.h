// One input or output of the system's MIDI API, through RtMidi's C interface: its port list and the port it opens.
#pragma once

#include <string>

struct RtMidiWrapper;

namespace sarnox {

/// Which side of the MIDI system a MidiSystemPort is.
enum class MidiPortDirection { Input, Output };

/// An RtMidi input or output of the API chosen in MidiSystem, created on
/// construction (isValid() tells whether it could be) and freed on
/// destruction, with the port it opened closed first. RtMidi reports failures
/// through a flag of the object, which each call here clears before and reads
/// after; its message text is never read (RtMidi 5 leaves it pointing at a
/// freed exception). GUI thread; takes no lock, unless a method says otherwise.
class MidiSystemPort {
public:
    /// Creates the input or output, registered under `clientName`.
    MidiSystemPort(MidiPortDirection direction, const std::string& clientName);
    ~MidiSystemPort();
    MidiSystemPort(const MidiSystemPort&) = delete;
    MidiSystemPort& operator=(const MidiSystemPort&) = delete;

    /// RtMidi created the input or output (the API is there).
    bool isValid() const { return device_ != nullptr; }

    /// The number of ports the API lists now; 0 on failure.
    unsigned int portCount();

    /// The name of port `number` now; empty on failure or past the end.
    std::string portName(unsigned int number);

    /// Opens port `number` under our port name `ownName`; true when it opened.
    bool openPort(unsigned int number, const std::string& ownName);

    /// Closes the open port, if any.
    void closePort();

    /// The RtMidi object, for the direction's own calls (callbacks, sending);
    /// null when not valid. Any thread; lock-free.
    RtMidiWrapper* device() const { return device_; }

private:
    /// Clears RtMidi's failure flag before a call.
    void clearFailure();
    /// The call since clearFailure() succeeded.
    bool succeeded() const;

    MidiPortDirection direction_;
    RtMidiWrapper* device_ = nullptr;
    bool portOpen_ = false;
};

}  // namespace sarnox
