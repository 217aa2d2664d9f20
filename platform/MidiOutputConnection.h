// One open MIDI output port of the system.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace sarnox {

class MidiSystemPort;

/// An output port of the API chosen in MidiSystem, opened on construction.
class MidiOutputConnection {
public:
    /// Opens output port `index` when its name is `name`, else the first output
    /// port of that name. isOpen() tells whether it opened; errorText() says why not.
    /// GUI thread; takes no lock.
    MidiOutputConnection(int index, const std::string& name);

    /// Closes the port. GUI thread; takes no lock.
    ~MidiOutputConnection();

    MidiOutputConnection(const MidiOutputConnection&) = delete;
    MidiOutputConnection& operator=(const MidiOutputConnection&) = delete;

    /// The port opened. Any thread; lock-free.
    bool isOpen() const { return open_; }

    /// Why the port did not open (empty when it did). GUI thread; takes no lock.
    const std::string& errorText() const { return errorText_; }

    /// Sends one message of 1 to 3 bytes; false when the port is not open or
    /// the system refused it. Processing thread only; does not allocate.
    bool send(const unsigned char* bytes, std::size_t size);

private:
    std::unique_ptr<MidiSystemPort> output_;
    bool open_ = false;
    std::string errorText_;
};

}  // namespace sarnox
