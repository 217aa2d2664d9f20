// libFuzzer target: a plug-in's saved state from arbitrary bytes, handed back to a real (test) plug-in.
//
// Two modules host the test plug-ins built next to this target: "chunk" keeps
// its state in a chunk, "programs" in programs of parameter values. The first
// byte chooses the road: bit 0 the module, bit 1 what the bytes are. Custom
// data: the rest is split at line ends into the program, chunk, chunk sum and
// chunk size entries a layout restores, then the module restores its state
// (as after a layout read) and saves it again (as before a write). Bank file:
// the rest is written as an "fxb" file and loaded into the plug-in.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/StaticDSP.h"
#include "platform/AppConfig.h"
#include "platform/GuiThread.h"
#include "platform/UserNotifier.h"
#include "SilentNotifier.h"
#include "vst/GizmolVST.h"
#include "vst/VstBankFile.h"

namespace {

using namespace sarnox;

std::string workFolder;
GizmolVST* modules[2] = {nullptr, nullptr};

GizmolVST* loadModule(const char* name, const char* prefix) {
    auto* module = new GizmolVST("TGan", prefix, "Sarnox Tests",
                                 std::string(GIZMOL_FUZZ_PLUGIN_DIR) + "/" + name + ".so");
    if (!module->init()) std::abort();
    return module;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The host's log lines would drown the fuzzer's own output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    char folderTemplate[] = "/tmp/gizmol-fuzz-vst-XXXXXX";
    if (!::mkdtemp(folderTemplate)) std::abort();
    workFolder = folderTemplate;
    AppConfig::useFolderForTests(workFolder);
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    GuiThread::markCurrent();
    static SilentNotifier notifier;
    UserNotifier::install(&notifier);
    // Kept for the whole run: the plug-ins stay loaded.
    modules[0] = loadModule("chunk", "Chunky");
    modules[1] = loadModule("programs", "Programmed");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    GizmolVST& module = *modules[data[0] & 1];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 2) == 0) {
        static const char* const names[] = {"curProg", "VSTChunk", "VSTChunkSum", "VSTChunkSize"};
        std::size_t start = 0;
        for (const char* name : names) {
            if (start > text.size()) break;
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            module.setCustomData(name, text.substr(start, end - start));
            start = end + 1;
        }
        module.loadState();
        module.saveState();
    } else {
        const std::string path = workFolder + "/bank.fxb";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        VstBankFile::load(module, path);
    }
    return 0;
}
