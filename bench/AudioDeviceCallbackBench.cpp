// The cost of one audio device callback as clock master: capture copy, block cycle, play copy.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/AudioDeviceSource.h"
#include "engine/DeviceManager.h"
#include "engine/Gizmol.h"
#include "engine/MidiPortTable.h"
#include "engine/StaticDSP.h"
#include "io/devices/AudioDevice.h"
#include "io/devices/AudioStreamBackend.h"

namespace sarnox {
namespace {

// One duplex device of `channels` channels each way.
class OneDuplexDevice : public AudioDeviceSource {
public:
    // The same channel count serves input and output.
    explicit OneDuplexDevice(int channels) : channels_(channels) {}
    std::string versionText() override { return "bench"; }
    void initialize() override {}
    void terminate() override {}
    int deviceCount() override { return 1; }
    // Any index gets the same description; 44100 Hz matches the rate the benchmark sets.
    std::optional<AudioDeviceInfo> deviceInfo(int) override {
        AudioDeviceInfo info;
        info.name = "Bench";
        info.hostApiName = "Bench";
        info.maxInputChannels = channels_;
        info.maxOutputChannels = channels_;
        info.defaultSampleRateHz = 44100.0;
        return info;
    }
    std::string errorText(int) override { return ""; }

private:
    int channels_;
};

// Streams that never call back: the benchmark calls the device's callback itself.
class IdleStreams : public AudioStreamBackend {
    class Stream : public AudioStream {
        int start() override { return 0; }
        int close() override { return 0; }
        std::optional<AudioStreamLatency> latency() override { return AudioStreamLatency{}; }
    };

public:
    int checkFormat(const AudioStreamRequest&) override { return 0; }
    // The callback and its user pointer are dropped, so only the benchmark's direct calls drive
    // the device.
    int open(const AudioStreamRequest&, AudioStreamCallback, void*, std::unique_ptr<AudioStream>& stream) override {
        stream = std::make_unique<Stream>();
        return 0;
    }
    std::string errorText(int) override { return ""; }
};

// A constant source.
class Constant : public Gizmol {
public:
    Constant() {
        setType("com.sarnox.bench.Constant");
        // One sample output, whose buffer init allocates.
        channelCounts_.sampleOut = 1;
    }
    bool init() override { return allocateChannels(); }
    void processSamples(float**, float** outputs, int frames) override {
        // Writes only channel 0, the one output there is.
        for (int i = 0; i < frames; ++i) outputs[0][i] = 0.25f;
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
};

// Arguments: channels each way (each played channel fed by one constant), block size.
void BM_AudioDeviceCallback(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    // 44100 Hz matches the device's default rate; the block size is the benchmark's second
    // argument.
    StaticDSP::reinitializeForTests(44100, blockSize, 512, 2);
    IdleStreams streams;
    // install answers the backend it replaces, restored at the end.
    AudioStreamBackend* previous = AudioStreamBackend::install(&streams);
    // Drops any manager left by an earlier case, so instance() builds a fresh one that takes this
    // device source.
    DeviceManager::release();
    DeviceManager& manager = DeviceManager::instance();
    manager.setAudioDeviceSource(std::make_unique<OneDuplexDevice>(channels));
    manager.setMidiPortTable(MidiPortTable::makeEmpty());
    // The device source and an empty MIDI port table are set before init.
    manager.init();
    manager.claimAudioClock(0);
    {
        // The inner scope destroys the device and the constants before the manager is released
        // below.
        AudioDevice device("AudioDuplex_0", 0, channels, channels, DeviceKind::Duplex);
        device.init();
        std::vector<std::unique_ptr<Constant>> sources;
        for (int c = 0; c < channels; ++c) {
            sources.push_back(std::make_unique<Constant>());
            sources.back()->init();
            // Output 0 of constant c feeds device input c, with both ends told of the link.
            LinkDescription link(sources.back()->getId(), 0, device.getId(), static_cast<std::uint16_t>(c));
            device.addInputLink(sources.back().get(), link);
            device.inputLinked(static_cast<std::uint16_t>(c));
            sources.back()->outputLinked(0);
        }
        device.addedToLayout();
        manager.start();

        // Capture buffers hold 0.1 throughout; play buffers are written by the callback.
        std::vector<std::vector<float>> in(static_cast<std::size_t>(channels), std::vector<float>(blockSize, 0.1f));
        std::vector<std::vector<float>> out(static_cast<std::size_t>(channels), std::vector<float>(blockSize));
        std::vector<const float*> inPointers;
        std::vector<float*> outPointers;
        for (auto& channel : in) inPointers.push_back(channel.data());
        for (auto& channel : out) outPointers.push_back(channel.data());
        for (auto _ : state) {
            // Each iteration runs one callback over one block, passing arrays of per-channel
            // pointers.
            device.processCallback(inPointers.data(), outPointers.data(), static_cast<unsigned long>(blockSize));
            // Keeps the compiler from dropping the callback's output.
            benchmark::DoNotOptimize(outPointers[0][0]);
        }
        // Undoes the set-up in reverse: stop, leave the layout, remove the links.
        manager.stop();
        device.removedFromLayout();
        for (int c = 0; c < channels; ++c)
            device.removeInputLink(LinkDescription(sources[static_cast<std::size_t>(c)]->getId(), 0, device.getId(),
                                                   static_cast<std::uint16_t>(c)));
    }
    DeviceManager::release();
    AudioStreamBackend::install(previous);
}
// Cases: 2 channels at 256 samples, 8 channels at 256, 2 channels at 32.
BENCHMARK(BM_AudioDeviceCallback)->Args({2, 256})->Args({8, 256})->Args({2, 32});

}  // namespace
}  // namespace sarnox
