// Fixtures of the MIDI sink tests: a graph with a MIDI source feeding a sink, and a parameter target module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Parameter.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox::test {

/// A module with one real parameter ("Target", 0 to 200, linear) that counts
/// the notifications it hears, as the target of parameter links.
class TargetModule : public ProbeGizmol {
public:
    static constexpr int kTargetId = 0;

    TargetModule() : ProbeGizmol(ChannelCounts{}) {
        setType("test.TargetModule");
        addParameter(std::make_unique<Parameter>(this, kTargetId, "Target", 0.0f, ParameterWidget::Slider, true, "",
                                                 2, 0.0f, 200.0f, 1.0f, ParameterCurve::Linear));
    }
    void parameterChanged(int id) override {
        Gizmol::parameterChanged(id);
        if (id == kTargetId) ++notifications;
    }
    float value() const {
        float out = -1.0f;
        getParameter(kTargetId)->getFloat(out);
        return out;
    }
    Parameter& target() { return *getParameter(kTargetId); }

    int notifications = 0;
};

/// A sink of type Sink fed by a probe's MIDI output; block() plays a list of
/// events into the sink through its clock tick, one block per call.
template <typename Sink>
class SinkRig {
public:
    SinkRig() : source(graph.add<ProbeGizmol>(midiCounts(0, 1))), sink(graph.add<Sink>()) {
        graph.link(source, 0, sink, 0);
    }

    /// One block: the source plays the events, the sink ticks at the graph's time.
    void block(const MidiEventList& events) {
        source.emit() = events;
        sink.tick(graph.time());
        graph.setTime(graph.time() + graph.blockSize());
    }

    TestGraph graph;
    ProbeGizmol& source;
    Sink& sink;
};

/// A system real-time or common message with a time stamp in milliseconds.
inline MidiEvent systemMessage(int status, std::uint32_t timeStampMs = 0, int data1 = 0, int data2 = 0) {
    MidiEvent e;
    e.status = static_cast<std::uint8_t>(status);
    e.data1 = static_cast<std::uint8_t>(data1);
    e.data2 = static_cast<std::uint8_t>(data2);
    e.timeStamp = timeStampMs;
    return e;
}

/// The value of a real parameter of a module.
inline float parameterValue(const ParameterSource& module, int id) {
    float out = -1.0f;
    if (Parameter* parameter = module.getParameter(id)) parameter->getFloat(out);
    return out;
}

}  // namespace sarnox::test
