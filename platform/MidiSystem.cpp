// The MIDI API choice and the port lists, through RtMidi.
#include "platform/MidiSystem.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/MidiApiSupport.h"

namespace sarnox {

namespace {

std::atomic<MidiApi> currentApi{MidiApi::AlsaSequencer};

/// The port names of one listing. RtMidi asks the system again for every name,
/// so a port that comes or goes in between shifts the names.
std::vector<std::string> listOnce(MidiSystemPort& port) {
    std::vector<std::string> names;
    const unsigned int count = port.portCount();
    for (unsigned int i = 0; i < count; ++i) names.push_back(port.portName(i));
    return names;
}

std::vector<std::string> portNames(MidiPortDirection direction) {
    std::vector<std::string> names;
    if (!midiApiReachable(MidiSystem::api())) return names;
    MidiSystemPort port(direction, midiClientName);
    // No such API on this machine: no ports.
    if (!port.isValid()) return names;
    // Two listings in a row that agree are a consistent one.
    names = listOnce(port);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<std::string> again = listOnce(port);
        if (again == names) break;
        names = std::move(again);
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

std::vector<std::string> MidiSystem::outputPortNames() { return portNames(MidiPortDirection::Output); }

std::vector<std::string> MidiSystem::inputPortNames() { return portNames(MidiPortDirection::Input); }

}  // namespace sarnox
