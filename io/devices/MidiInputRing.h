// The ring between a MIDI input port's system thread and the processing thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "engine/SpscRing.h"

namespace sarnox {

/// One short message as the input port keeps it: status in bits 0 to 7, data
/// byte 1 in bits 8 to 15, data byte 2 in bits 16 to 23; the time stamp in
/// milliseconds since the input started.
struct PackedMidiMessage {
    std::uint32_t packed = 0;
    std::uint32_t timeStampMs = 0;

    std::uint8_t status() const { return static_cast<std::uint8_t>(packed & 0xFF); }
    std::uint8_t data1() const { return static_cast<std::uint8_t>((packed >> 8) & 0xFF); }
    std::uint8_t data2() const { return static_cast<std::uint8_t>((packed >> 16) & 0xFF); }
};

/// The 1024 messages an input port holds between the system's MIDI input thread
/// (the one producer) and the processing thread (the one consumer). Delivery is
/// off until start(); while off, arriving messages are thrown away. A full ring
/// drops the newest message and counts it, so unread messages are never
/// overwritten.
class MidiInputRing {
public:
    /// Messages the ring holds.
    static constexpr std::size_t capacity = 1024;

    MidiInputRing() = default;
    MidiInputRing(const MidiInputRing&) = delete;
    MidiInputRing& operator=(const MidiInputRing&) = delete;

    /// Stores one whole short message with its time stamp: a status byte
    /// followed by exactly the data bytes its kind carries (shortMessageLength),
    /// each below 0x80. Anything else is thrown away: system-exclusive data, a
    /// message cut short or too long, one that begins with a data byte (running
    /// status, which a port delivers only as whole messages), and every message
    /// while delivery is off. False when the message was not stored.
    /// System MIDI input thread; lock-free, does not allocate.
    bool receive(const unsigned char* bytes, std::size_t size);

    /// Bytes in a short message with this status: 1 for system real-time and
    /// the other one-byte system messages, 2 for program change, channel
    /// pressure, MTC quarter frame and song select, 3 otherwise. Any thread; lock-free.
    static std::size_t shortMessageLength(std::uint8_t status);

    /// Takes the oldest message; false when none waits.
    /// Processing thread only; does not allocate.
    bool next(PackedMidiMessage& message) { return ring_.pop(message); }

    /// Turns delivery on and restarts the time stamps at 0.
    /// GUI thread; caller holds the engine lock.
    void start();

    /// Turns delivery off, waits for a receive under way to finish, then
    /// empties the ring: once it returns nothing is stored until the next start.
    /// GUI thread; caller holds the engine lock.
    void stop();

    /// Delivery is on. Any thread; lock-free.
    bool delivering() const { return delivering_.load(std::memory_order_seq_cst); }

    /// Messages waiting. Any thread; lock-free.
    std::size_t size() const { return ring_.size(); }

    /// Messages dropped because the ring was full, since the port opened. Any thread; lock-free.
    std::uint64_t droppedCount() const { return ring_.droppedCount(); }

private:
    using Clock = std::chrono::steady_clock;

    SpscRing<PackedMidiMessage, capacity> ring_;
    std::atomic<bool> delivering_{false};
    std::atomic<bool> receiving_{false};
    std::atomic<Clock::rep> startTicks_{0};
};

}  // namespace sarnox
