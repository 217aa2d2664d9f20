// Micro-benchmark of the mixer device module's drive: a block of MIDI to the device, its render and events back.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MidiEvent.h"
#include "engine/StaticDSP.h"
#include "io/devices/RewireDevice.h"
#include "io/devices/RewireManager.h"
#include "platform/AppConfig.h"
#include "platform/MixerAbi.h"

namespace {

using namespace sarnox;

// The block length for the engine set-up and for each drive.
constexpr int kBlock = 256;
// Notes per block sent to the device: 32 note-ons, each followed by its note-off.
constexpr int kEventsPerBlock = 64;

/// The host, started once on the bench's mixer library with devices of 2 and 16 channels.
RewireManager& host() {
    // The set-up below runs while this pointer is null. When the library fails to open it stays
    // null, and the next call tries again.
    static void* controls = nullptr;
    if (!controls) {
        if (!StaticDSP::isInitialised()) StaticDSP::init(44100, kBlock, 0, 512, 2, 0);
        // A configuration of the bench's own, giving each device one MIDI channel.
        char folder[] = "/tmp/gizmol-mixer-bench-XXXXXX";
        // mkdtemp replaces the X's with a new folder name. When it fails, the configuration folder
        // is not switched.
        if (mkdtemp(folder)) AppConfig::useFolderForTests(folder);
        // The two keys carry the device names given to addDevice below, so each device gets one
        // MIDI channel.
        AppConfig::instance().writeLong("/ReWireDevices/Two/MIDIChannels", 1);
        AppConfig::instance().writeLong("/ReWireDevices/Sixteen/MIDIChannels", 1);
        // RTLD_NOW resolves every symbol at load time. RTLD_LOCAL keeps the library's symbols out
        // of the global lookup.
        controls = dlopen(GIZMOL_BENCH_MIXER_DIR "/ReWire.so", RTLD_NOW | RTLD_LOCAL);
        if (controls) {
            // The library's state is reset before any device or bus is added, so the set-up starts
            // from empty.
            reinterpret_cast<void (*)()>(dlsym(controls, "TestMixerReset"))();
            auto addDevice = reinterpret_cast<void (*)(const char*, std::int32_t)>(dlsym(controls, "TestMixerAddDevice"));
            addDevice("Two", 2);
            addDevice("Sixteen", 16);
            // One bus of 16 channels at index 0.
            reinterpret_cast<void (*)(std::int32_t, const char*, std::int32_t)>(dlsym(controls, "TestMixerAddBus"))(
                0, "Main", 16);
        }
        RewireManager& manager = RewireManager::instance();
        // The manager looks for its library in the same folder that was just opened with dlopen,
        // and only then starts.
        manager.setLibraryFolder(GIZMOL_BENCH_MIXER_DIR);
        manager.setExitSleep(std::chrono::milliseconds(0));
        manager.start();
    }
    return RewireManager::instance();
}

/// One drive per iteration: every output linked, kEventsPerBlock notes in.
void BM_MixerDeviceDrive(benchmark::State& state) {
    RewireManager& manager = host();
    const int slot = static_cast<int>(state.range(0));
    // With no device information for the slot, the run is reported as skipped instead of building
    // a device.
    if (!manager.deviceInfo(slot)) {
        state.SkipWithError("the bench's mixer library did not load");
        return;
    }
    RewireDevice device(manager.slot(slot).name, slot, manager.deviceInfo(slot));
    device.init();
    // Every sample output of the device is linked, so each drive renders all of its channels.
    const int channels = static_cast<int>(device.getChannelCounts().sampleOut);
    for (int c = 0; c < channels; ++c) device.outputLinked(static_cast<std::uint16_t>(c));
    std::vector<MidiEventList>& inputs = device.getMidiInputs();
    // Notes are queued only when the device has a MIDI input list.
    if (!inputs.empty()) {
        for (int i = 0; i < kEventsPerBlock; ++i) {
            MidiEvent note;
            note.status = static_cast<std::uint8_t>(i % 2 ? 0x80 : 0x90);
            note.data1 = static_cast<std::uint8_t>(36 + i / 2);
            note.data2 = 100;
            // Offsets step by 4 sample frames, from 0 to 252, inside the 256-sample block.
            note.sampleOffset = static_cast<std::uint32_t>(i * 4);
            inputs[0].push_back(note);
        }
    }
    for (auto _ : state) {
        // One render of a 256-sample block per iteration.
        device.driveAudio(kBlock);
        benchmark::ClobberMemory();
    }
    // Items are output samples over all channels: 512 per block for the 2-channel device and 4096
    // for the 16-channel one.
    state.SetItemsProcessed(state.iterations() * kBlock * channels);
}
// The argument is the device slot: 0 for the device added first, 1 for the one added second.
BENCHMARK(BM_MixerDeviceDrive)->Arg(0)->Arg(1);

}  // namespace
