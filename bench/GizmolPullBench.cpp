// The cost of the block pull per module per block, on a chain of trivial modules.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

// One sample input, one sample output, output = input * 0.5 + 0.25.
class TrivialGizmol : public Gizmol {
public:
    TrivialGizmol() {
        setType("com.sarnox.bench.Trivial");
        channelCounts_.sampleIn = 1;
        channelCounts_.sampleOut = 1;
    }
    bool init() override { return allocateChannels(); }
    void processSamples(float** inputs, float** outputs, int frames) override {
        const float* in = inputs[0];
        float* out = outputs[0];
        for (int i = 0; i < frames; ++i) out[i] = in[i] * 0.5f + 0.25f;
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

// A chain of length modules (module i feeds module i + 1), pulled at its end
// once per block. Arguments: chain length, block size.
void BM_PullChain(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    StaticDSP::reinitializeForTests(44100, blockSize, 512, 2);
    std::vector<std::unique_ptr<TrivialGizmol>> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(std::make_unique<TrivialGizmol>());
        chain.back()->init();
        if (i > 0) {
            LinkDescription link(chain[i - 1]->getId(), 0, chain[i]->getId(), 0);
            chain[i]->addInputLink(chain[i - 1].get(), link);
            chain[i]->inputLinked(0);
            chain[i - 1]->outputLinked(0);
        }
    }
    std::int64_t t = 0;
    MidiEventList midi;
    std::vector<float*> frames(8, nullptr);
    for (auto _ : state) {
        BlockLockGuard block;
        float* out = nullptr;
        chain.back()->getOutputBuffer(0, t, &out, &midi, frames.data(), frames.data());
        benchmark::DoNotOptimize(out);
        t += blockSize;
    }
    // Time per module per block.
    state.counters["perModule"] = benchmark::Counter(static_cast<double>(state.iterations()) * length,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (int i = length - 1; i > 0; --i) chain[i]->removeInputLink(LinkDescription(chain[i - 1]->getId(), 0, chain[i]->getId(), 0));
}
BENCHMARK(BM_PullChain)->Args({1, 256})->Args({16, 256})->Args({128, 256})->Args({128, 32});

}  // namespace
}  // namespace sarnox
