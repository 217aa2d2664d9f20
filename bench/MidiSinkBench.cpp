// Micro-benchmarks of the MIDI sinks' per-event work: controller and note parameters, MIDI to sync, the monitor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/MidiEvent.h"
#include "engine/StaticDSP.h"
#include "midi/MIDICCToParams.h"
#include "midi/MIDINoteVelocityToParams.h"
#include "midi/MIDIToSync.h"
#include "midi/MidiMonitor.h"

namespace {

using namespace sarnox;

// Events per block for the controller and note sinks. The monitor benchmarks use an eighth of it,
// 8 note-ons.
constexpr int kEventsPerBlock = 64;

void initialiseDsp() {
    // Runs the engine's set-up only when nothing has yet. Whichever benchmark runs first fixes the
    // settings, and the later ones reuse them.
    if (!StaticDSP::isInitialised()) StaticDSP::init(44100, 256, 0, 512, 2, 0);
}

// The arguments are plain ints cast to bytes, so a value above 255 keeps only its low byte. The
// time stamp defaults to 0 ms.
MidiEvent event(int status, int data1, int data2, std::uint32_t offset, std::uint32_t stampMs = 0) {
    MidiEvent e;
    e.status = static_cast<std::uint8_t>(status);
    e.data1 = static_cast<std::uint8_t>(data1);
    e.data2 = static_cast<std::uint8_t>(data2);
    e.sampleOffset = offset;
    // Left at 0 for every event except the clocks of the sync benchmark.
    e.timeStamp = stampMs;
    return e;
}

/// One block of the module's MIDI processing on a prepared input list.
template <typename Module>
void runBlocks(benchmark::State& state, Module& module, const MidiEventList& events) {
    // A single input list, copied from events. Every iteration hands the module the same events.
    std::vector<MidiEventList> inputs(1, events);
    // Left empty: no output lists are handed over.
    std::vector<MidiEventList> outputs;
    for (auto _ : state) {
        module.processMidi(inputs, outputs);
        // Forces any pending memory writes of the module to count as done inside the timed region.
        benchmark::ClobberMemory();
    }
    // Items are events, so the rate is events per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}

void BM_ControllerChanges(benchmark::State& state) {
    initialiseDsp();
    MIDICCToParams module;
    module.init();
    MidiEventList events;
    // The channel cycles through 0 to 15 with i & 15, and the controller number is i (0 to 63).
    // Since * binds tighter than &, the value is (2i) & 0x7F: i = 63 gives 126.
    for (int i = 0; i < kEventsPerBlock; ++i) events.push_back(event(0xB0 | (i & 15), i, i * 2 & 0x7F, i));
    runBlocks(state, module, events);
}
BENCHMARK(BM_ControllerChanges);

void BM_NoteVelocities(benchmark::State& state) {
    initialiseDsp();
    MIDINoteVelocityToParams module;
    module.init();
    MidiEventList events;
    // Even i sends note-on and odd i sends note-off. Both share the note 36 + i / 2: i = 0 starts
    // note 36 and i = 1 ends it.
    for (int i = 0; i < kEventsPerBlock; ++i) events.push_back(event(i % 2 ? 0x80 : 0x90, 36 + i / 2, 100, i));
    runBlocks(state, module, events);
}
BENCHMARK(BM_NoteVelocities);

void BM_MidiToSyncClocks(benchmark::State& state) {
    initialiseDsp();
    MIDIToSync module;
    module.init();
    // A start message at offset 0 comes first. Then 24 clocks follow at offsets 1 to 24, stamped
    // 5000, 5020, and so on up to 5460 ms.
    MidiEventList events = {event(0xFA, 0, 0, 0)};
    for (int i = 0; i < 24; ++i) events.push_back(event(0xF8, 0, 0, i + 1, 5000 + 20 * i));
    // Stamps repeat from block to block: the intervals alternate between 20 ms and a step back.
    runBlocks(state, module, events);
}
BENCHMARK(BM_MidiToSyncClocks);

void BM_MonitorQueue(benchmark::State& state) {
    initialiseDsp();
    MidiMonitor module;
    module.init();
    MidiEventList events;
    // Eight note-ons, notes 60 to 67, at offsets 0 to 7.
    for (int i = 0; i < kEventsPerBlock / 8; ++i) events.push_back(event(0x90, 60 + i, 100, i));
    std::vector<MidiEventList> inputs(1, events);
    std::vector<MidiEventList> outputs;
    for (auto _ : state) {
        module.processMidi(inputs, outputs);  // processing side: copies into the ring
        // Only processMidi is timed. Publishing runs with the clock paused, but it still runs
        // every iteration, so the monitor's queue is drained between blocks.
        state.PauseTiming();
        module.publishActivity();  // GUI side, not measured here
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_MonitorQueue);

void BM_MonitorFormat(benchmark::State& state) {
    initialiseDsp();
    MidiMonitor module;
    module.init();
    MidiEventList events;
    for (int i = 0; i < kEventsPerBlock / 8; ++i) events.push_back(event(0x90, 60 + i, 100, i));
    std::vector<MidiEventList> inputs(1, events);
    std::vector<MidiEventList> outputs;
    for (auto _ : state) {
        // The mirror of the queue benchmark: filling the queue is untimed, so only publishActivity
        // is measured.
        state.PauseTiming();
        module.processMidi(inputs, outputs);
        state.ResumeTiming();
        module.publishActivity();  // GUI side: formats the lines and sets the text
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_MonitorFormat);

}  // namespace
