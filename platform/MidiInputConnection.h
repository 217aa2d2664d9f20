// One open MIDI input port of the system, delivering each short message to a handler.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace sarnox {

class MidiSystemPort;

/// Receives one message: its bytes and their count. Called on the system's MIDI
/// input thread; it must not allocate, lock or log.
using MidiInputHandler = void (*)(const unsigned char* bytes, std::size_t size, void* userData);

/// An input port of the API chosen in MidiSystem, opened on construction.
/// Timing messages (clock, start, continue, stop, song position) are delivered;
/// system-exclusive data and active sensing are not. The handler is called for
/// every other message from the moment the port opens until it closes.
class MidiInputConnection {
public:
    /// Opens input port `index` when its name is `name`, else the first input
    /// port of that name (the ports may have changed since they were listed).
    /// isOpen() tells whether it opened; errorText() says why not.
    /// GUI thread; takes no lock.
    MidiInputConnection(int index, const std::string& name, MidiInputHandler handler, void* userData);

    /// Closes the port; no handler call runs once this returns. GUI thread; takes no lock.
    ~MidiInputConnection();

    MidiInputConnection(const MidiInputConnection&) = delete;
    MidiInputConnection& operator=(const MidiInputConnection&) = delete;

    /// The port opened. Any thread; lock-free.
    bool isOpen() const { return open_; }

    /// Why the port did not open (empty when it did). GUI thread; takes no lock.
    const std::string& errorText() const { return errorText_; }

private:
    std::unique_ptr<MidiSystemPort> input_;
    MidiInputHandler handler_;
    void* userData_;
    bool open_ = false;
    std::string errorText_;
};

}  // namespace sarnox
