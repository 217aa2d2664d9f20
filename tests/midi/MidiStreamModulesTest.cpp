// Every MIDI stream processor: created by type id; a busy block neither allocates nor locks and emits valid data bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Parameter.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "midi/GizmolMIDINoteCreator.h"
#include "midi/MIDICCCreator.h"
#include "midi/MIDICCFilter.h"
#include "midi/MIDICCRemapper.h"
#include "midi/MIDICCValueScaler.h"
#include "midi/MIDIMessageFilter.h"
#include "midi/MIDINoteRemapper.h"
#include "midi/MIDITranspose.h"
#include "midi/MidiChannelFilter.h"
#include "midi/MidiChannelRemapper.h"
#include "midi/MidiNoteFilter.h"
#include "midi/MidiNoteShuffler.h"
#include "midi/MidiSplitter.h"
#include "midi/MidiSwitcher.h"
#include "midi/MidiVelocityScaler.h"
#include "modules/ModuleTestHelpers.h"
#include "platform/Random.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

// One row per module type: its type id, the name of the first instance created, and its expected
// input and output counts.
struct Kind {
    std::string typeId;
    std::string firstName;
    std::uint32_t sampleIn, midiIn, midiOut;
};

// Built once on first use. The two creators take 2 and 4 sample inputs and no MIDI input, and the
// splitter and switcher have 16 MIDI outputs.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"com.sarnox.MIDICCCreator", "MIDI CC Creator_0", 2, 0, 1},
        {"com.sarnox.MIDICCFilter", "MIDI CC Filter_0", 0, 1, 1},
        {"com.sarnox.MIDICCRemapper", "MIDI CC Remapper_0", 0, 1, 1},
        {"com.sarnox.MIDICCValueScaler", "MIDI CC Value Scaler_0", 0, 1, 1},
        {"com.sarnox.MidiChannelFilter", "MIDI Channel Filter_0", 0, 1, 1},
        {"com.sarnox.MidiChannelRemapper", "MIDI Channel Remapper_0", 0, 1, 1},
        {"com.sarnox.MIDIMessageFilter", "MIDI Message Filter_0", 0, 1, 1},
        {"com.sarnox.MIDINoteCreator", "MIDI Note Creator_0", 4, 0, 1},
        {"com.sarnox.MidiNoteFilter", "MIDI Note Filter_0", 0, 1, 1},
        {"com.sarnox.MIDINoteRemapper", "MIDI Note Remapper_0", 0, 1, 1},
        {"com.sarnox.MidiNoteShuffler", "MIDI Note Shuffler_0", 0, 1, 1},
        {"com.sarnox.MIDITranspose", "MIDI Note Transposer_0", 0, 1, 1},
        {"com.sarnox.MidiVelocityScaler", "MIDI Velocity Scaler_0", 0, 1, 1},
        {"com.sarnox.MidiSplitter", "MIDI Splitter_0", 0, 1, 16},
        {"com.sarnox.MIDISwitcher", "MIDI Switcher_0", 0, 1, 16},
    };
    return table;
}

TEST(MidiStreamModules, FactoryCreatesEachTypeWithItsChannels) {
    test::LayoutEnvironment environment;
    for (const Kind& kind : kinds()) {
        // An empty name lets the factory name the module, which must give each type's "_0" name.
        std::unique_ptr<Gizmol> module = Factory::instance().createGizmol(kind.typeId, "");
        ASSERT_NE(module, nullptr) << kind.typeId;
        EXPECT_EQ(module->getType(), kind.typeId);
        EXPECT_EQ(module->getName(), kind.firstName);
        ASSERT_TRUE(module->init()) << kind.typeId;
        const ChannelCounts& counts = module->getChannelCounts();
        EXPECT_EQ(counts.sampleIn, kind.sampleIn) << kind.typeId;
        EXPECT_EQ(counts.midiIn, kind.midiIn) << kind.typeId;
        EXPECT_EQ(counts.midiOut, kind.midiOut) << kind.typeId;
        // None of these modules produces samples.
        EXPECT_EQ(counts.sampleOut, 0u) << kind.typeId;
    }
}

/// A module fed by a MIDI probe and a scripted signal source, its outputs pulled as a block does.
struct Rig {
    // A 64-sample graph with one MIDI probe output and a four-channel scripted signal source.
    test::TestGraph graph{64};
    test::ProbeGizmol& events = graph.add<test::ProbeGizmol>(test::midiCounts(0, 1));
    test::ScriptedSource& signals = graph.add<test::ScriptedSource>(4);
    Gizmol* module = nullptr;
    std::vector<MidiEventList> outputs;

    explicit Rig(const std::string& typeId) {
        module = &graph.adopt(Factory::instance().createGizmol(typeId, ""));
        // MIDI inputs take the probe's output 0. Each signal input takes the scripted channel with
        // its own index.
        for (const ChannelInfo& input : module->getInputChannels()) {
            if (input.type == ChannelType::Midi) graph.link(events, 0, *module, input.channelId);
            else graph.link(signals, input.index, *module, input.channelId);
        }
        outputs.resize(module->getChannelCounts().midiOut);
        // Capacity is reserved before any measured block, so pushing up to 2048 events leaves the
        // allocation check room.
        for (MidiEventList& list : outputs) list.reserve(2048);
    }
    /// One block; the outputs' events are left in `outputs`.
    void block() {
        for (MidiEventList& list : outputs) list.clear();
        for (const ChannelInfo& output : module->getOutputChannels())
            graph.pull(*module, output.channelId, graph.time(), nullptr, &outputs[output.index]);
        graph.setTime(graph.time() + graph.blockSize());
    }
};

/// Events of every status with valid data bytes, drawn from the program's generator.
MidiEventList busyInput() {
    MidiEventList list;
    for (int i = 0; i < 200; ++i) {
        MidiEvent e;
        // Status runs from 0x80 to 0xFF and data from 0 to 127. Offsets i*64/200 rise from 0 to 63
        // (i = 199 gives 63), and detune runs from -100 to 99.
        e.status = static_cast<std::uint8_t>(0x80 + Random::next() % 128);
        e.data1 = static_cast<std::uint8_t>(Random::next() % 128);
        e.data2 = static_cast<std::uint8_t>(Random::next() % 128);
        e.sampleOffset = static_cast<std::uint32_t>(i * 64 / 200);
        e.detune = static_cast<float>(Random::next() % 200) - 100.0f;
        list.push_back(e);
    }
    return list;
}

/// Signals that start, retrigger and end notes and move controllers.
void playSignals(test::ScriptedSource& signals) {
    std::vector<float> frequency(64), amplitude(64), gate(64), trigger(64);
    for (int i = 0; i < 64; ++i) {
        // Frequency is 30 plus 400 times next()/32767, and amplitude is next()/32767.
        frequency[i] = 30.0f + 400.0f * static_cast<float>(Random::next()) / 32767.0f;
        amplitude[i] = static_cast<float>(Random::next()) / 32767.0f;
        // The gate closes on every third group of eight samples (16 to 23 and 40 to 47), ending
        // and restarting notes. A trigger fires on every fifth sample.
        gate[i] = (i / 8) % 3 == 2 ? 0.0f : 1.0f;
        trigger[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    signals.play(0, frequency);
    signals.play(1, amplitude);
    signals.play(2, gate);
    signals.play(3, trigger);
}

/// Sets every real parameter to a value drawn across its range, or at either end.
void shakeParameters(Gizmol& module, int round) {
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    for (Parameter* parameter : parameters) {
        const int id = parameter->getId();
        // Only ids 0 to 16 are changed, so the 128-way filters keep most toggles as they are.
        if (id < 0 || id > 16) continue;  // the toggles of the 128-way filters stay as they are
        if (parameter->getType() == ParameterType::Boolean) {
            module.setParameterBool(id, Random::next() % 2 == 0);
        } else {
            const float drawn = static_cast<float>(Random::next()) / 32767.0f;
            // Rounds cycle through the minimum (round % 3 == 0), the maximum (1) and a drawn value
            // (2).
            const float share = round % 3 == 0 ? 0.0f : round % 3 == 1 ? 1.0f : drawn;
            module.setParameterFloat(id, parameter->getMin() + share * (parameter->getMax() - parameter->getMin()));
        }
        // The notification follows each write, so the module sees each value as it would an edit.
        module.notifyParameterChanged(id);
    }
}

// Seeding with 5 before each kind gives every type the same draws, whatever the order of the
// table.
TEST(MidiStreamModules, BusyBlocksNeitherAllocateNorLockAndEmitOnlyValidDataBytes) {
    test::LayoutEnvironment environment;
    for (const Kind& kind : kinds()) {
        Random::seed(5);
        Rig rig(kind.typeId);
        for (int round = 0; round < 12; ++round) {
            shakeParameters(*rig.module, round);
            rig.events.emit() = busyInput();
            playSignals(rig.signals);
            // The watch starts after setup, so only the block is measured.
            test::RealtimeWatch watch;
            rig.block();
            EXPECT_EQ(watch.allocations(), 0u) << kind.typeId;
            EXPECT_EQ(watch.lockCalls(), 0u) << kind.typeId;
            // Clears the counts after they are checked.
            watch.reset();
            for (const MidiEventList& list : rig.outputs) {
                for (const MidiEvent& e : list) {
                    // Every output event needs a status byte, data bytes below 128 and an offset
                    // inside the 64-sample block.
                    ASSERT_GE(e.status, 0x80) << kind.typeId;
                    ASSERT_LT(e.data1, 128) << kind.typeId << " round " << round;
                    ASSERT_LT(e.data2, 128) << kind.typeId << " round " << round;
                    ASSERT_LT(e.sampleOffset, 64u) << kind.typeId;
                }
            }
        }
    }
}

}  // namespace
}  // namespace sarnox
