// Micro-benchmark of the plug-in host's per-block work around the gain test plug-in: events in, time information, process.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/MidiEvent.h"
#include "engine/StaticDSP.h"
#include "platform/FaultGuard.h"
#include "vst/GizmolVST.h"

namespace {

using namespace sarnox;

/// One block of the module's MIDI and sample processing with the given number of input events.
void BM_GainPluginBlock(benchmark::State& state) {
#ifndef GIZMOL_BENCH_PLUGIN_DIR
    state.SkipWithError("the test plug-ins are not built");
    return;
#else
    if (!StaticDSP::isInitialised()) StaticDSP::init(44100, 256, 0, 512, 2, 0);
    auto module = std::make_unique<GizmolVST>("TGan", "Gain", "Sarnox Tests",
                                              std::string(GIZMOL_BENCH_PLUGIN_DIR) + "/gain.so");
    if (!module->init()) {
        state.SkipWithError("the gain plug-in does not load");
        return;
    }
    FaultGuard::prepareThread();
    const int frames = module->getBlockSize();
    std::vector<MidiEventList> inputs(1), outputs(1);
    for (int i = 0; i < state.range(0); ++i) {
        MidiEvent e;
        e.status = 0x90;
        e.data1 = static_cast<std::uint8_t>(i & 0x7F);
        e.data2 = 100;
        e.sampleOffset = static_cast<std::uint32_t>(i % frames);
        e.detune = 0.4f;
        inputs[0].push_back(e);
    }
    for (auto _ : state) {
        module->processMidi(inputs, outputs);
        module->processSamples(module->getSampleInputs(), module->getSampleOutputs(), frames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
#endif
}
BENCHMARK(BM_GainPluginBlock)->Arg(0)->Arg(500);

}  // namespace
