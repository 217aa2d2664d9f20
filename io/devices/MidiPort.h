// MidiPort: one MIDI port of the machine opened for a MIDI device module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/devices/MidiInputRing.h"

namespace sarnox {

class MidiInputConnection;
class MidiOutputConnection;

/// One port of the device manager's MIDI table, opened as an output or an
/// input, by its index in that table (outputs first, then inputs). An input
/// keeps the short messages that arrive in its ring until the processing thread
/// takes them; an output sends short messages. A port that could not open is
/// logged and stays inert: starting, stopping, sending and closing it do nothing.
class MidiPort {
public:
    /// One short message: status and two data bytes, and for received ones the
    /// time stamp in milliseconds since the input started.
    struct Message {
        std::uint8_t status = 0;
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
        std::uint32_t timeStampMs = 0;
    };

    /// Opens the port of MIDI table entry `index`: the port of that name among
    /// the system's outputs (or inputs). Not started. When it cannot open, logs
    /// "RtMidi: Cannot open Windoze MIDI ouput interface <index>" (or "... MIDI
    /// input interface <input number>") and the reason.
    /// GUI thread; takes the engine lock.
    explicit MidiPort(int index);

    /// close(). GUI thread; takes no lock (callers may hold the engine lock).
    ~MidiPort();

    MidiPort(const MidiPort&) = delete;
    MidiPort& operator=(const MidiPort&) = delete;

    /// The port is an input. Any thread; lock-free.
    bool isInput() const { return input_; }
    /// The system port opened. Any thread; lock-free.
    bool isOpen() const { return open_; }
    /// startInput() ran (reset() does not clear it). GUI thread; caller holds the engine lock.
    bool started() const { return started_; }

    /// An input starts delivering into its ring (time stamps from 0); either
    /// kind counts as started. Nothing for a port that did not open.
    /// GUI thread; caller holds the engine lock.
    void startInput();

    /// When started: an input stops delivering and empties its ring; an output
    /// sends all-notes-off and sustain-off on the sixteen channels.
    /// GUI thread; caller holds the engine lock.
    void reset();

    /// reset() when started, then closes the system port. Safe to call twice.
    /// GUI thread; caller holds the engine lock, or no block can reach the port any more.
    void close();

    /// Takes the oldest waiting message of an input; false when none waits.
    /// Processing thread only; does not allocate.
    bool nextMessage(Message& message);

    /// Sends one short message on an output: 1 byte for a system real-time
    /// status, 2 for program change, channel pressure, MTC quarter frame and
    /// song select, 3 otherwise; data bytes keep their low 7 bits. False when
    /// not sent (an input, a port that did not open, a status below 0x80 or a
    /// system-exclusive frame, a refusal). Processing thread only; does not allocate.
    bool send(const Message& message);

    /// Messages an input dropped because its ring was full. Any thread; lock-free.
    std::uint64_t droppedCount() const { return ring_.droppedCount(); }

    /// Messages waiting in an input's ring. Any thread; lock-free.
    std::size_t waitingCount() const { return ring_.size(); }

private:
    static void receive(const unsigned char* bytes, std::size_t size, void* self);

    bool input_ = false;
    bool open_ = false;
    bool started_ = false;
    MidiInputRing ring_;
    std::unique_ptr<MidiInputConnection> inputConnection_;
    std::unique_ptr<MidiOutputConnection> outputConnection_;
};

}  // namespace sarnox
