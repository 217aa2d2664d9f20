// libFuzzer target: a mixer library's answers, as any bytes, through the mixer host and a device module.
//
// The peer fills the device information (channel count, event buffer size), the bus descriptions and,
// drive after drive, the served channels, the events and the event count it claims. Whatever it says,
// the host and the module must stay within their buffers.
//   cmake --build build/fuzz --target gizmol_mixer_peer_fuzzer
//   build/fuzz/tests/fuzz/gizmol_mixer_peer_fuzzer -max_total_time=300 <scratch corpus>
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Gizmol.h"
#include "engine/StaticDSP.h"
#include "io/devices/RewireDevice.h"
#include "io/devices/RewireManager.h"
#include "platform/AppConfig.h"

namespace {

using SetScript = void (*)(const std::uint8_t*, std::size_t);

SetScript setUp() {
    sarnox::StaticDSP::init(44100, 64, 0, 512, 2, 0);
    char folder[] = "/tmp/gizmol-mixer-fuzz-XXXXXX";
    if (mkdtemp(folder)) sarnox::AppConfig::useFolderForTests(folder);
    sarnox::AppConfig::instance().writeLong("/ReWireDevices/Fuzz/MIDIChannels", 3);
    void* library = dlopen(GIZMOL_FUZZ_MIXER_DIR "/ReWire.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) std::abort();
    return reinterpret_cast<SetScript>(dlsym(library, "FuzzMixerSetScript"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SetScript setScript = setUp();
    setScript(data, size);
    sarnox::RewireManager::release();
    sarnox::RewireManager& host = sarnox::RewireManager::instance();
    host.setLibraryFolder(GIZMOL_FUZZ_MIXER_DIR);
    host.setExitSleep(std::chrono::milliseconds(0));
    host.start();
    if (const sarnox::mixer::DeviceInfo* info = host.deviceInfo(0)) {
        sarnox::RewireDevice device("Fuzz", 0, info);
        if (device.init()) {
            const auto outputs = static_cast<std::uint16_t>(device.getChannelCounts().sampleOut);
            for (std::uint16_t c = 0; c < outputs; c += 2) device.outputLinked(c);
            for (int block = 0; block < 4; ++block) {
                sarnox::MidiEvent note;
                note.status = static_cast<std::uint8_t>(0x80 + block * 0x11);
                note.sampleOffset = 1000u * static_cast<unsigned>(block);
                for (sarnox::MidiEventList& input : device.getMidiInputs()) input.push_back(note);
                float** out = device.getSampleOutputs();
                device.processSamples(nullptr, out, device.getBlockSize());
                device.tick();
                device.idleDrive();
                device.clearMidiOutputs();
            }
        }
    }
    host.stop();
    return 0;
}
