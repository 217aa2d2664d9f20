// A MIDI module of the tests fed by a probe that plays a list of events in the next block.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ChannelCounts.h"
#include "engine/MidiEvent.h"
#include "modules/ModuleTestHelpers.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox::test {

/// A pitch-wheel message with a 14-bit position, at a sample offset.
inline MidiEvent pitchWheel(int position, std::uint32_t offset = 0, int channel = 0) {
    MidiEvent e;
    e.status = static_cast<std::uint8_t>(0xE0 | channel);
    e.data1 = static_cast<std::uint8_t>(position & 0x7F);
    e.data2 = static_cast<std::uint8_t>((position >> 7) & 0x7F);
    e.sampleOffset = offset;
    return e;
}

/// A controller change at a sample offset on a channel.
inline MidiEvent controllerAt(int number, int value, std::uint32_t offset, int channel = 0) {
    MidiEvent e = controller(number, value, channel);
    e.sampleOffset = offset;
    return e;
}

/// The module's MIDI input 0 linked from a probe's MIDI output.
template <typename Module>
struct MidiModuleRig {
    TestGraph graph;
    ProbeGizmol& source;
    Module& module;

    explicit MidiModuleRig(int blockSize = 64, int sampleRateHz = 44100)
        : graph(blockSize, 512, 2, sampleRateHz),
          source(graph.add<ProbeGizmol>(midiSourceCounts())),
          module(graph.add<Module>()) {
        graph.link(source, 0, module, 0);
    }

    /// One block with these events on the input; every sample output of it.
    std::vector<std::vector<float>> block(const MidiEventList& events = {}) {
        source.emit() = events;
        auto out = render(graph, module, 1);
        source.emit().clear();
        return out;
    }

    static ChannelCounts midiSourceCounts() {
        ChannelCounts counts;
        counts.midiOut = 1;
        return counts;
    }
};

}  // namespace sarnox::test
