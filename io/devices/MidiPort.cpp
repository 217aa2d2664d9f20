// A MIDI port of the machine: its opening by table index, its input ring and its sends.
#include "io/devices/MidiPort.h"

#include <optional>

#include "engine/DeviceManager.h"
#include "platform/Log.h"
#include "platform/MidiInputConnection.h"
#include "platform/MidiOutputConnection.h"

namespace sarnox {

namespace {

// The control-change status with channel 0; the channel number 0..15 goes into the low four bits,
// so channel 3 gives 0xB3.
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr std::uint8_t kSustain = 64;

}  // namespace

MidiPort::MidiPort(int index) {
    // The entry, and its number among the ports of its direction.
    DeviceManager& manager = DeviceManager::instance();
    // Only an entry that is an input and not an output opens as an input, so a duplex entry opens
    // as an output; a missing entry leaves input_ false and skips the count below.
    const std::optional<MidiPortEntry> entry = manager.midiPortEntry(index);
    input_ = entry && entry->isInput && !entry->isOutput;
    int systemIndex = 0;
    // The system number counts earlier entries of exactly the same direction: with entries [out,
    // out, in, in], index 3 counts only entry 2 and gets 1.
    for (int i = 0; entry && i < index; ++i) {
        const std::optional<MidiPortEntry> before = manager.midiPortEntry(i);
        if (before && before->isInput == input_ && before->isOutput == !input_) ++systemIndex;
    }

    std::string reason = "no such MIDI port";
    if (entry && input_) {
        inputConnection_ = std::make_unique<MidiInputConnection>(systemIndex, entry->name, &MidiPort::receive, this);
        open_ = inputConnection_->isOpen();
        if (!open_) reason = inputConnection_->errorText();
    } else if (entry) {
        outputConnection_ = std::make_unique<MidiOutputConnection>(systemIndex, entry->name);
        open_ = outputConnection_->isOpen();
        if (!open_) reason = outputConnection_->errorText();
    }
    // Both connections are dropped on failure, so open_ stays false and every other method returns
    // at its first check.
    if (!open_) {
        inputConnection_.reset();
        outputConnection_.reset();
        if (input_)
            logLine("RtMidi: Cannot open Windoze MIDI input interface " + std::to_string(systemIndex));
        else
            logLine("RtMidi: Cannot open Windoze MIDI ouput interface " + std::to_string(index));
        logLine("RtMidi: " + reason);
    }
}

MidiPort::~MidiPort() { close(); }

void MidiPort::startInput() {
    if (!open_) return;
    if (input_) ring_.start();
    started_ = true;
}

void MidiPort::reset() {
    // Nothing is sent for a port never started, so stopping before playing stays silent.
    if (!open_ || !started_) return;
    if (input_) {
        ring_.stop();
        return;
    }
    // Two control changes on each of the 16 channels: 32 sends.
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        send(Message{static_cast<std::uint8_t>(kControlChange | channel), kAllNotesOff, 0, 0});
        send(Message{static_cast<std::uint8_t>(kControlChange | channel), kSustain, 0, 0});
    }
}

void MidiPort::close() {
    if (!open_) return;
    // The reset runs while the output connection still exists, so its all-notes-off can still
    // leave.
    if (started_) reset();
    // Closing the input waits for a delivery under way; none arrives afterwards.
    inputConnection_.reset();
    outputConnection_.reset();
    open_ = false;
    started_ = false;
}

bool MidiPort::nextMessage(Message& message) {
    PackedMidiMessage packed;
    if (!ring_.next(packed)) return false;
    message.status = packed.status();
    message.data1 = packed.data1();
    message.data2 = packed.data2();
    message.timeStampMs = packed.timeStampMs;
    return true;
}

bool MidiPort::send(const Message& message) {
    if (!open_ || input_ || !outputConnection_) return false;
    // Only whole short messages leave: no stray data byte, no system-exclusive frame.
    if (message.status < 0x80 || message.status == 0xF0 || message.status == 0xF7) return false;
    // All three bytes are built but only the status's length is sent; a data byte of 0x90 leaves
    // as 0x10.
    const unsigned char bytes[3] = {message.status, static_cast<unsigned char>(message.data1 & 0x7F),
                                    static_cast<unsigned char>(message.data2 & 0x7F)};
    return outputConnection_->send(bytes, MidiInputRing::shortMessageLength(message.status));
}

// self is the port handed to the input connection in the constructor; close() drops that
// connection before the ring is destroyed.
void MidiPort::receive(const unsigned char* bytes, std::size_t size, void* self) {
    static_cast<MidiPort*>(self)->ring_.receive(bytes, size);
}

}  // namespace sarnox
