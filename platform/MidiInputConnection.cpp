// An open MIDI input port through RtMidi.
#include "platform/MidiInputConnection.h"

#include <exception>

#include "platform/MidiApiSupport.h"

namespace sarnox {

MidiInputConnection::MidiInputConnection(int index, const std::string& name, MidiInputHandler handler,
                                         void* userData)
    : handler_(handler), userData_(userData) {
    try {
        input_ = std::make_unique<RtMidiIn>(toRtMidiApi(MidiSystem::api()), midiClientName);
        // Clock and transport messages pass; system-exclusive data and active sensing do not.
        input_->ignoreTypes(true, false, true);
        input_->setCallback(
            [](double, std::vector<unsigned char>* message, void* self) {
                auto* connection = static_cast<MidiInputConnection*>(self);
                if (message && !message->empty())
                    connection->handler_(message->data(), message->size(), connection->userData_);
            },
            this);
        if (!openMidiPortNamed(*input_, index, name, "Gizmol Input")) {
            errorText_ = "no MIDI input port named \"" + name + "\" could be opened";
            input_.reset();
            return;
        }
        open_ = input_->isPortOpen();
        if (!open_) errorText_ = "the MIDI input port \"" + name + "\" did not open";
    } catch (const std::exception& error) {
        errorText_ = error.what();
        open_ = false;
    }
    if (!open_) input_.reset();
}

MidiInputConnection::~MidiInputConnection() {
    if (!input_) return;
    try {
        input_->cancelCallback();
        input_->closePort();
    } catch (const std::exception&) {
        // Closing a port that went away: nothing left to do.
    }
    input_.reset();
}

}  // namespace sarnox
