// An RtMidi input or output through RtMidi's C interface.
#include "platform/MidiSystemPort.h"

#include <rtmidi_c.h>


#include "platform/MidiSystem.h"

namespace sarnox {

namespace {

/// RtMidi's number for an API.
RtMidiApi toRtMidiApi(MidiApi api) {
    return api == MidiApi::JackMidi ? RTMIDI_API_UNIX_JACK : RTMIDI_API_LINUX_ALSA;
}

/// RtMidi's default for the messages an input keeps when no callback takes them.
constexpr unsigned int inputQueueSize = 100;

}  // namespace

MidiSystemPort::MidiSystemPort(MidiPortDirection direction, const std::string& clientName)
    : direction_(direction) {
    const RtMidiApi api = toRtMidiApi(MidiSystem::api());
    RtMidiWrapper* device = direction == MidiPortDirection::Input
                                ? rtmidi_in_create(api, clientName.c_str(), inputQueueSize)
                                : rtmidi_out_create(api, clientName.c_str());
    if (!device) return;  // The library could not be loaded.
    if (device->ok && device->ptr) {
        device_ = device;
        return;
    }
    // No such API on this machine.
    if (direction == MidiPortDirection::Input)
        rtmidi_in_free(device);
    else
        rtmidi_out_free(device);
}

MidiSystemPort::~MidiSystemPort() {
    if (!device_) return;
    closePort();
    if (direction_ == MidiPortDirection::Input)
        rtmidi_in_free(device_);
    else
        rtmidi_out_free(device_);
}

void MidiSystemPort::clearFailure() {
    device_->ok = true;
    device_->msg = "";
}

bool MidiSystemPort::succeeded() const { return device_->ok; }

unsigned int MidiSystemPort::portCount() {
    if (!device_) return 0;
    clearFailure();
    const unsigned int count = rtmidi_get_port_count(device_);
    return succeeded() ? count : 0;
}

std::string MidiSystemPort::portName(unsigned int number) {
    if (!device_) return std::string();
    // Most names fit; a longer one is asked for again with room for all of it.
    std::string name(256, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        int size = static_cast<int>(name.size());
        clearFailure();
        const int length = rtmidi_get_port_name(device_, number, name.data(), &size);
        if (!succeeded() || length < 0) return std::string();
        if (length < static_cast<int>(name.size())) {
            name.resize(static_cast<std::size_t>(length));
            return name;
        }
        name.assign(static_cast<std::size_t>(length) + 1, '\0');
    }
    return std::string();
}

bool MidiSystemPort::openPort(unsigned int number, const std::string& ownName) {
    if (!device_) return false;
    closePort();
    clearFailure();
    rtmidi_open_port(device_, number, ownName.c_str());
    portOpen_ = succeeded();
    return portOpen_;
}

void MidiSystemPort::closePort() {
    if (!device_ || !portOpen_) return;
    portOpen_ = false;
    clearFailure();
    rtmidi_close_port(device_);
}

}  // namespace sarnox
