// Micro-benchmarks of the pooled-file modules: the looper's block with each interpolation kind (the
// 6-point spline is the default) and the sampler's block with twelve voices sounding.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/MidiEvent.h"
#include "engine/StaticDSP.h"
#include "io/audiofile/AudioFileLooper.h"
#include "io/audiofile/CheapoSampler.h"
#include "io/mediapool/MediaPool.h"

namespace {

using namespace sarnox;

// Frames per processSamples call in both benchmarks; it is also the block size given to
// StaticDSP::init, so the modules are set up for exactly the blocks they are fed.
constexpr int kBlockSize = 256;
// Ten seconds at 44100 Hz: 441000 frames, stored interleaved as 2 * 441000 floats for the two
// channels.
constexpr int kFrames = 441000;

/// A pooled stereo file of ten seconds, written once to a temporary folder; answers its short name.
const std::string& pooledFile() {
    // The lambda runs once, through function-local static initialisation, so every benchmark
    // shares one pooled file. It initialises StaticDSP only when nothing has yet, then writes the
    // file, loads it into the pool, and removes the file and its folder once loading has
    // succeeded. From then on the benchmarks use only the pool's short name.
    static const std::string name = [] {
        if (!StaticDSP::isInitialised()) StaticDSP::init(44100, kBlockSize, 0, 512, 2, 0);
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array
        // and not a pointer to a literal. A failure aborts the whole program.
        char folder[] = "/tmp/gizmol-bench-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        const std::string path = std::string(folder) + "/bench.wav";
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file) std::abort();
        std::vector<float> frames(2 * static_cast<std::size_t>(kFrames));
        // The buffer is filled as one run over the interleaved samples, so left and right differ
        // by one 0.001 rad step: frame 0 holds sin(0) left and sin(0.001) right.
        for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = std::sin(0.001f * static_cast<float>(i));
        sf_writef_float(file, frames.data(), kFrames);
        sf_close(file);
        // Any result other than Loaded aborts, because the benchmarks below have nothing to play
        // without it.
        if (MediaPool::instance().load(path) != MediaLoadResult::Loaded) std::abort();
        std::remove(path.c_str());
        rmdir(folder);
        return MediaPool::instance().shortName(path);
    }();
    return name;
}

template <typename Module>
struct Buffers {
    // The rows are built in full before their data pointers are taken, and are never resized
    // afterwards, so pointers stays valid as the output array handed to processSamples.
    explicit Buffers(int outputs) : rows(static_cast<std::size_t>(outputs), std::vector<float>(kBlockSize)) {
        for (auto& row : rows) pointers.push_back(row.data());
    }
    std::vector<std::vector<float>> rows;
    std::vector<float*> pointers;
};

// Each run plays the one pooled file at speed 0.7 with the interpolation kind given as the
// benchmark argument, and times one 256-frame stereo block per iteration.
void BM_LooperBlock(benchmark::State& state) {
    const std::string& name = pooledFile();
    AudioFileLooper looper;
    looper.init();
    looper.setParameterString(AudioFileLooper::AudioFileParameter, name);
    looper.setParameterFloat(AudioFileLooper::InterpolationParameter, static_cast<float>(state.range(0)));
    looper.setParameterFloat(AudioFileLooper::SpeedParameter, 0.7f);
    // All three parameters are set first and then announced together with a single
    // parameterChanged(-1) call.
    looper.parameterChanged(-1);
    Buffers<AudioFileLooper> out(2);
    for (auto _ : state) {
        looper.processSamples(nullptr, out.pointers.data(), kBlockSize);
        // Reading the block's last left sample keeps the compiler from discarding the block's
        // work.
        benchmark::DoNotOptimize(out.rows[0][kBlockSize - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBlockSize);
}
BENCHMARK(BM_LooperBlock)->Arg(5)->Arg(2)->Arg(0);

// Every pitch class of the sampler gets the same pooled file, and twelve note-ons, one per class,
// are replayed every block.
void BM_SamplerTwelveVoices(benchmark::State& state) {
    const std::string& name = pooledFile();
    CheapoSampler sampler;
    sampler.init();
    for (int k = 0; k < CheapoSampler::kPitchClasses; ++k) sampler.setParameterString(k, name);
    sampler.parameterChanged(-1);
    std::vector<MidiEventList> inputs(1), outputs;
    for (int k = 0; k < CheapoSampler::kPitchClasses; ++k) {
        MidiEvent on;
        on.status = 0x90;
        // Notes 60 to 71 at velocity 100, each starting 8 frames after the one before it: offsets
        // 0, 8, ... 88, all inside the first 256-frame block.
        on.data1 = static_cast<std::uint8_t>(60 + k);
        on.data2 = 100;
        on.sampleOffset = static_cast<std::uint32_t>(k * 8);
        inputs[0].push_back(on);
    }
    Buffers<CheapoSampler> out(CheapoSampler::kPitchClasses);
    // The first block takes the files; notes then restart every block, so twelve voices always sound.
    sampler.processMidi(inputs, outputs);
    sampler.processSamples(nullptr, out.pointers.data(), kBlockSize);
    for (auto _ : state) {
        sampler.processMidi(inputs, outputs);
        sampler.processSamples(nullptr, out.pointers.data(), kBlockSize);
        benchmark::DoNotOptimize(out.rows[11][kBlockSize - 1]);
    }
    // Items count frames times voices: 256 * 12 = 3072 per iteration.
    state.SetItemsProcessed(state.iterations() * kBlockSize * CheapoSampler::kPitchClasses);
}
BENCHMARK(BM_SamplerTwelveVoices);

}  // namespace
