// libFuzzer target: arbitrary messages from a MIDI input port into the port's input ring, read back in between.
//
// The input is cut into messages: one byte gives the length (its low 3 bits, 0 to 7) and whether a read of
// up to 16 messages follows (bit 3); that many bytes follow. Whole short messages must come back whole, in
// order; others never arrive; the ring never holds more than its capacity and counts what it dropped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "io/devices/MidiInputRing.h"

namespace {

using namespace sarnox;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MidiInputRing ring;
    ring.start();
    std::deque<std::uint32_t> expected;
    std::uint64_t dropped = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t head = data[at++];
        const std::size_t length = head & 0x07;
        const std::size_t available = size - at < length ? size - at : length;
        const unsigned char* bytes = data + at;
        at += available;
        const bool stored = ring.receive(bytes, available);
        bool whole = available >= 1 && available <= 3 && bytes[0] >= 0x80 && bytes[0] != 0xF0 &&
                     bytes[0] != 0xF7 && available == MidiInputRing::shortMessageLength(bytes[0]);
        for (std::size_t i = 1; whole && i < available; ++i) whole = bytes[i] < 0x80;
        if (whole) {
            std::uint32_t packed = bytes[0];
            if (available > 1) packed |= static_cast<std::uint32_t>(bytes[1]) << 8;
            if (available > 2) packed |= static_cast<std::uint32_t>(bytes[2]) << 16;
            if (stored)
                expected.push_back(packed);
            else
                ++dropped;
        } else {
            check(!stored);
        }
        check(ring.size() <= MidiInputRing::capacity);
        check(ring.droppedCount() == dropped);
        if (head & 0x08) {
            PackedMidiMessage message;
            for (int i = 0; i < 16 && ring.next(message); ++i) {
                check(!expected.empty() && message.packed == expected.front());
                expected.pop_front();
            }
        }
    }
    PackedMidiMessage message;
    while (ring.next(message)) {
        check(!expected.empty() && message.packed == expected.front());
        expected.pop_front();
    }
    check(expected.empty());
    ring.stop();
    check(ring.size() == 0);
    return 0;
}
