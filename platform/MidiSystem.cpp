// The MIDI API choice and the port lists, through RtMidi.
#include "platform/MidiSystem.h"

#include <RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>

#include "platform/MidiApiSupport.h"

namespace sarnox {

namespace {

std::atomic<MidiApi> currentApi{MidiApi::AlsaSequencer};

template <typename Port>
std::vector<std::string> portNames() {
    std::vector<std::string> names;
    try {
        Port port(toRtMidiApi(MidiSystem::api()), midiClientName);
        const unsigned int count = port.getPortCount();
        for (unsigned int i = 0; i < count; ++i) names.push_back(port.getPortName(i));
    } catch (const std::exception&) {
        // No such API on this machine: no ports.
    }
    return names;
}

}  // namespace

void MidiSystem::setApi(MidiApi api) { currentApi.store(api, std::memory_order_relaxed); }

MidiApi MidiSystem::api() { return currentApi.load(std::memory_order_relaxed); }

MidiApi MidiSystem::apiFromName(const std::string& name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper == "JACK" ? MidiApi::JackMidi : MidiApi::AlsaSequencer;
}

std::vector<std::string> MidiSystem::outputPortNames() { return portNames<RtMidiOut>(); }

std::vector<std::string> MidiSystem::inputPortNames() { return portNames<RtMidiIn>(); }

}  // namespace sarnox
