// An open MIDI output port through RtMidi.
#include "platform/MidiOutputConnection.h"

#include <exception>

#include "platform/MidiApiSupport.h"

namespace sarnox {

MidiOutputConnection::MidiOutputConnection(int index, const std::string& name) {
    if (!midiApiReachable(MidiSystem::api())) {
        errorText_ = "no JACK server answers";
        return;
    }
    try {
        output_ = std::make_unique<RtMidiOut>(toRtMidiApi(MidiSystem::api()), midiClientName);
        open_ = openMidiPortNamed(*output_, index, name, "Gizmol Output");
        if (!open_) errorText_ = "no MIDI output port named \"" + name + "\" could be opened";
    } catch (const std::exception& error) {
        errorText_ = error.what();
        open_ = false;
    }
    if (!open_) output_.reset();
}

MidiOutputConnection::~MidiOutputConnection() {
    if (!output_) return;
    try {
        output_->closePort();
    } catch (const std::exception&) {
        // Closing a port that went away: nothing left to do.
    }
    output_.reset();
}

bool MidiOutputConnection::send(const unsigned char* bytes, std::size_t size) {
    if (!open_ || !bytes || size == 0) return false;
    try {
        output_->sendMessage(bytes, size);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace sarnox
