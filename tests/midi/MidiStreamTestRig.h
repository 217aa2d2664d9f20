// A source of scripted MIDI events linked into a MIDI stream module, and pulling the module's outputs block by block.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/Gizmol.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox::test {

/// Any event by its three bytes, at a sample offset.
inline MidiEvent message(int status, int data1 = 0, int data2 = 0, std::uint32_t offset = 0) {
    MidiEvent e;
    e.status = static_cast<std::uint8_t>(status);
    e.data1 = static_cast<std::uint8_t>(data1);
    e.data2 = static_cast<std::uint8_t>(data2);
    e.sampleOffset = offset;
    return e;
}

/// Status, data 1 and data 2 of an event, for comparing lists.
struct Bytes {
    int status;
    int data1;
    int data2;
    bool operator==(const Bytes& other) const {
        return status == other.status && data1 == other.data1 && data2 == other.data2;
    }
};

inline std::vector<Bytes> bytesOf(const MidiEventList& events) {
    std::vector<Bytes> bytes;
    for (const MidiEvent& e : events) bytes.push_back({e.status, e.data1, e.data2});
    return bytes;
}

inline std::ostream& operator<<(std::ostream& out, const Bytes& b) {
    return out << "{" << std::hex << b.status << " " << std::dec << b.data1 << " " << b.data2 << "}";
}

/// A module of type Module fed by a probe that plays events into its MIDI input 0.
template <typename Module>
struct MidiStreamRig {
    TestGraph graph{64};
    ProbeGizmol& source = graph.add<ProbeGizmol>(midiCounts(0, 1));
    Module& module = graph.add<Module>();

    MidiStreamRig() { graph.link(source, 0, module, 0); }

    /// One block with these input events; answers each MIDI output's events
    /// (outputs pulled in order, all at the block's time).
    std::vector<MidiEventList> block(const MidiEventList& events) {
        source.emit() = events;
        std::vector<MidiEventList> outputs(module.getChannelCounts().midiOut);
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            outputs[k].reserve(512);
            std::uint16_t channel = 0;
            for (const ChannelInfo& info : module.getOutputChannels())
                if (info.type == ChannelType::Midi && info.index == k) channel = info.channelId;
            graph.pull(module, channel, graph.time(), nullptr, &outputs[k]);
        }
        graph.setTime(graph.time() + graph.blockSize());
        return outputs;
    }

    /// One block; answers MIDI output 0.
    MidiEventList run(const MidiEventList& events) { return block(events)[0]; }

    /// Sets a parameter from a number and notifies the module, as an editor does.
    void set(int id, float value) {
        module.setParameterFloat(id, value);
        module.notifyParameterChanged(id);
    }
    void setBool(int id, bool value) {
        module.setParameterBool(id, value);
        module.notifyParameterChanged(id);
    }
};

}  // namespace sarnox::test
