// An open MIDI input port through RtMidi's C interface.
#include "platform/MidiInputConnection.h"

#include <rtmidi_c.h>

#include "platform/MidiApiSupport.h"

namespace sarnox {

MidiInputConnection::MidiInputConnection(int index, const std::string& name, MidiInputHandler handler,
                                         void* userData)
    : handler_(handler), userData_(userData) {
    input_ = std::make_unique<MidiSystemPort>(MidiPortDirection::Input, midiClientName);
    if (!input_->isValid()) {
        errorText_ = "the MIDI system could not open an input";
        input_.reset();
        return;
    }
    // Clock and transport messages pass; system-exclusive data and active sensing do not.
    rtmidi_in_ignore_types(input_->device(), true, false, true);
    rtmidi_in_set_callback(
        input_->device(),
        [](double, const unsigned char* message, std::size_t size, void* self) {
            auto* connection = static_cast<MidiInputConnection*>(self);
            if (message && size > 0) connection->handler_(message, size, connection->userData_);
        },
        this);
    if (!openMidiPortNamed(*input_, index, name, "Gizmol Input")) {
        errorText_ = "no MIDI input port named \"" + name + "\" could be opened";
        rtmidi_in_cancel_callback(input_->device());
        input_.reset();
        return;
    }
    open_ = true;
}

MidiInputConnection::~MidiInputConnection() {
    if (!input_) return;
    // The port first, so that no message is on its way when the callback goes.
    input_->closePort();
    rtmidi_in_cancel_callback(input_->device());
    input_.reset();
}

}  // namespace sarnox
