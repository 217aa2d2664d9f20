// Micro-benchmarks of a MIDI input port's ring: what the system's input thread does per message, and a block's take.
#include <benchmark/benchmark.h>

#include "io/devices/MidiInputRing.h"

namespace {

using namespace sarnox;

/// One message stored by the input thread (packing and time stamp included), then taken.
void BM_InputRingReceiveAndTake(benchmark::State& state) {
    MidiInputRing ring;
    ring.start();
    const unsigned char noteOn[3] = {0x90, 60, 100};
    PackedMidiMessage message;
    for (auto _ : state) {
        ring.receive(noteOn, 3);
        ring.next(message);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_InputRingReceiveAndTake);

/// A block's worth: ten messages arrive, ten are taken, as an input module does per block.
void BM_InputRingTenPerBlock(benchmark::State& state) {
    MidiInputRing ring;
    ring.start();
    const unsigned char controller[3] = {0xB0, 7, 64};
    PackedMidiMessage message;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) ring.receive(controller, 3);
        for (int i = 0; i < 10; ++i) ring.next(message);
        benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_InputRingTenPerBlock);

/// A full ring: the input thread's cost of dropping and counting.
void BM_InputRingFullDrop(benchmark::State& state) {
    MidiInputRing ring;
    ring.start();
    const unsigned char clock[1] = {0xF8};
    for (std::size_t i = 0; i < MidiInputRing::capacity; ++i) ring.receive(clock, 1);
    for (auto _ : state) benchmark::DoNotOptimize(ring.receive(clock, 1));
}
BENCHMARK(BM_InputRingFullDrop);

}  // namespace
