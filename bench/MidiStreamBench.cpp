// Micro-benchmarks of the MIDI stream processors' per-event and per-sample work: filters, remappers, scalers,
// shuffler, transposer, splitter, switcher and the two creators.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/MidiEvent.h"
#include "engine/StaticDSP.h"
#include "midi/GizmolMIDINoteCreator.h"
#include "midi/MIDICCCreator.h"
#include "midi/MIDICCFilter.h"
#include "midi/MIDICCValueScaler.h"
#include "midi/MIDIMessageFilter.h"
#include "midi/MIDITranspose.h"
#include "midi/MidiChannelRemapper.h"
#include "midi/MidiNoteShuffler.h"
#include "midi/MidiSplitter.h"
#include "midi/MidiSwitcher.h"
#include "midi/MidiVelocityScaler.h"

namespace {

using namespace sarnox;

// Events in the mixed list: eight rounds of the eight statuses below.
constexpr int kEventsPerBlock = 64;
// The block length for the engine set-up and for the creators' sample blocks.
constexpr int kBlockSize = 256;

void initialiseDsp() {
    // Set up only once per process; the first benchmark to run fixes the settings for the rest.
    if (!StaticDSP::isInitialised()) StaticDSP::init(44100, kBlockSize, 0, 512, 2, 0);
}

/// Notes on and off, controllers, pitch bends and program changes over all channels.
MidiEventList mixedEvents() {
    MidiEventList events;
    // Eight statuses with the channel in the low four bits, so i % 8 picks the kind and i % 16 the
    // channel.
    const int statuses[] = {0x90, 0x80, 0xB0, 0xE0, 0x90, 0x80, 0xB0, 0xC0};
    for (int i = 0; i < kEventsPerBlock; ++i) {
        MidiEvent e;
        // For example, i = 3 gives 0xE0 | 3 = 0xE3, a pitch bend on channel 3.
        e.status = static_cast<std::uint8_t>(statuses[i % 8] | (i % 16));
        e.data1 = static_cast<std::uint8_t>(i % 8 == 7 ? 40 : 36 + i % 48);  // program changes above 15 route nothing
        // Since i stays below 64, this gives 1 to 64, so no value is zero.
        e.data2 = static_cast<std::uint8_t>(1 + i % 120);
        // Offsets step by 4, from 0 to 252, all inside one 256-sample block.
        e.sampleOffset = static_cast<std::uint32_t>(i * 4);
        // The detune runs from -30 to 29, then wraps at i = 60 back to -30 up to -27.
        e.detune = static_cast<float>(i % 60) - 30.0f;
        events.push_back(e);
    }
    return events;
}

/// One block of the module's MIDI processing on the mixed events; the outputs are emptied between blocks.
template <typename Module>
void runMidiBlocks(benchmark::State& state, Module& module) {
    // The same mixed list is handed to the module on every iteration.
    std::vector<MidiEventList> inputs(1, mixedEvents());
    // One output list per MIDI output the module declares.
    std::vector<MidiEventList> outputs(module.getChannelCounts().midiOut);
    // The room reserved here outlasts clear(), so a block writing up to 512 events per list does
    // not reallocate inside the timed loop.
    for (MidiEventList& list : outputs) list.reserve(512);
    for (auto _ : state) {
        module.processMidi(inputs, outputs);
        benchmark::ClobberMemory();
        // Emptying keeps each block's output at one block's events; without it the lists would
        // keep growing across iterations.
        for (MidiEventList& list : outputs) list.clear();
    }
    // Items are input events, 64 per block, whatever the module outputs.
    state.SetItemsProcessed(state.iterations() * kEventsPerBlock);
}

// Each BENCHMARK_TEMPLATE line below makes one run of this body for one module type, with its own
// fresh, initialised instance.
template <typename Module>
void BM_Stream(benchmark::State& state) {
    initialiseDsp();
    Module module;
    module.init();
    runMidiBlocks(state, module);
}
BENCHMARK_TEMPLATE(BM_Stream, MIDICCFilter);
BENCHMARK_TEMPLATE(BM_Stream, MIDICCValueScaler);
BENCHMARK_TEMPLATE(BM_Stream, MIDIMessageFilter);
BENCHMARK_TEMPLATE(BM_Stream, MidiChannelRemapper);
BENCHMARK_TEMPLATE(BM_Stream, MidiNoteShuffler);
BENCHMARK_TEMPLATE(BM_Stream, MIDITranspose);
BENCHMARK_TEMPLATE(BM_Stream, MidiVelocityScaler);
BENCHMARK_TEMPLATE(BM_Stream, MidiSplitter);
BENCHMARK_TEMPLATE(BM_Stream, MidiSwitcher);

/// One block of a creator's sample processing on prepared signals.
template <typename Module>
void runSampleBlocks(benchmark::State& state, Module& module, std::vector<std::vector<float>>& signals) {
    // Pointers to each prepared signal, in order, for the module's sample inputs.
    std::vector<float*> inputs;
    for (std::vector<float>& signal : signals) inputs.push_back(signal.data());
    // The creator writes into its first MIDI output list. Room is reserved once, and the list is
    // cleared after each block so that it stays one block long.
    MidiEventList& out = module.getMidiOutputs()[0];
    out.reserve(512);
    for (auto _ : state) {
        // No sample output rows are passed; the creators' results are their MIDI events.
        module.processSamples(inputs.data(), nullptr, kBlockSize);
        benchmark::ClobberMemory();
        out.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBlockSize);
}

void BM_CCCreatorMovingValue(benchmark::State& state) {
    initialiseDsp();
    MIDICCCreator module;
    module.init();
    std::vector<std::vector<float>> signals(2, std::vector<float>(kBlockSize));
    for (int i = 0; i < kBlockSize; ++i) {
        // Signal 0 cycles 0, 1, 2, 3, 0, and so on. Signal 1 ramps from 0 to 255/256 across the
        // block.
        signals[0][i] = static_cast<float>(i % 4);
        signals[1][i] = static_cast<float>(i) / kBlockSize;
    }
    runSampleBlocks(state, module, signals);
}
BENCHMARK(BM_CCCreatorMovingValue);

void BM_NoteCreatorHeldGate(benchmark::State& state) {
    initialiseDsp();
    GizmolMIDINoteCreator module;
    module.init();
    // A note held through the block, retriggered every 64 samples.
    std::vector<std::vector<float>> signals(4, std::vector<float>(kBlockSize, 1.0f));
    for (int i = 0; i < kBlockSize; ++i) {
        // The first signal glides from 220 to 475 and the second is held at 0.5. The third keeps
        // its fill of 1.0, and the fourth is 1 at samples 0, 64, 128 and 192.
        signals[0][i] = 220.0f + static_cast<float>(i);
        signals[1][i] = 0.5f;
        signals[3][i] = i % 64 == 0 ? 1.0f : 0.0f;
    }
    runSampleBlocks(state, module, signals);
}
BENCHMARK(BM_NoteCreatorHeldGate);

}  // namespace
