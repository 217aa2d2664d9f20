// The MIDI input ring.
//
// Implementation notes
//
// Stopping. stop() must not return while the input thread is still between its
// check of the delivery flag and its push, or a message could land in the ring
// after it was emptied. The receiver raises its busy flag before it reads the
// delivery flag; stop() clears the delivery flag before it reads the busy flag.
// With both accesses sequentially consistent, either the receiver sees delivery
// off, or stop() sees it busy and waits the few instructions until it is done.
// Emptying the ring from the GUI thread is safe because stop() runs under the
// engine lock, so the processing thread (the usual consumer) is not reading.
#include "io/devices/MidiInputRing.h"

#include <thread>

namespace sarnox {

std::size_t MidiInputRing::shortMessageLength(std::uint8_t status) {
    if (status >= 0xF8) return 1;  // system real-time
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 2;
        case 0xF0:
            if (status == 0xF1 || status == 0xF3) return 2;
            if (status == 0xF2) return 3;
            return 1;
        default:
            return 3;
    }
}

bool MidiInputRing::receive(const unsigned char* bytes, std::size_t size) {
    if (!bytes || size == 0 || size > 3) return false;
    // A partial message would read as a whole one with zeros for its missing data
    // (a cut-short control change as value 0, a lone note-on status as a note-off).
    if (bytes[0] < 0x80 || bytes[0] == 0xF0 || bytes[0] == 0xF7) return false;
    if (size != shortMessageLength(bytes[0])) return false;
    for (std::size_t i = 1; i < size; ++i)
        if (bytes[i] >= 0x80) return false;
    receiving_.store(true, std::memory_order_seq_cst);
    bool stored = false;
    if (delivering_.load(std::memory_order_seq_cst)) {
        PackedMidiMessage message;
        message.packed = bytes[0];
        if (size > 1) message.packed |= static_cast<std::uint32_t>(bytes[1]) << 8;
        if (size > 2) message.packed |= static_cast<std::uint32_t>(bytes[2]) << 16;
        const Clock::rep elapsed = Clock::now().time_since_epoch().count() - startTicks_.load(std::memory_order_relaxed);
        message.timeStampMs = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(elapsed)).count());
        stored = ring_.push(message);
    }
    receiving_.store(false, std::memory_order_seq_cst);
    return stored;
}

void MidiInputRing::start() {
    startTicks_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    delivering_.store(true, std::memory_order_seq_cst);
}

void MidiInputRing::stop() {
    delivering_.store(false, std::memory_order_seq_cst);
    while (receiving_.load(std::memory_order_seq_cst)) std::this_thread::yield();
    ring_.clear();
}

}  // namespace sarnox
