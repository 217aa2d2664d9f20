// An open MIDI output port through RtMidi's C interface.
#include "platform/MidiOutputConnection.h"

#include <rtmidi_c.h>

#include "platform/MidiApiSupport.h"

namespace sarnox {

MidiOutputConnection::MidiOutputConnection(int index, const std::string& name) {
    // Asking first keeps RtMidi from creating a JACK client (and leaving ring buffers behind) when
    // no server answers; the connection then stays closed with output_ null.
    if (!midiApiReachable(MidiSystem::api())) {
        errorText_ = "no JACK server answers";
        return;
    }
    output_ = std::make_unique<MidiSystemPort>(MidiPortDirection::Output, midiClientName);
    if (!output_->isValid()) {
        errorText_ = "the MIDI system could not open an output";
    } else {
        open_ = openMidiPortNamed(*output_, index, name, "Gizmol Output");
        if (!open_) errorText_ = "no MIDI output port named \"" + name + "\" could be opened";
    }
    // On any failure the RtMidi output is freed here, so a closed connection holds none and send()
    // never touches it.
    if (!open_) output_.reset();
}

MidiOutputConnection::~MidiOutputConnection() = default;

bool MidiOutputConnection::send(const unsigned char* bytes, std::size_t size) {
    // open_ is checked first because output_ is null whenever it is false.
    if (!open_ || !bytes || size == 0) return false;
    return rtmidi_out_send_message(output_->device(), bytes, static_cast<int>(size)) == 0;
}

}  // namespace sarnox
