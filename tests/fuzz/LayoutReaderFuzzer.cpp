// libFuzzer target: layout files and clipboard selections from arbitrary bytes, read, pasted and written again.
//
// The first byte chooses the road: even reads the rest as a layout file
// (validated against the program's DTD), odd pastes it as a selection into a
// small running layout. Whatever was built is written again, so the writer
// meets every shape the reader lets through.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "engine/StaticDSP.h"
#include "factory/Factory.h"
#include "factory/XMLSerializer.h"
#include "factory/XmlPlatform.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AppConfig.h"
#include "platform/UserNotifier.h"
#include "SilentNotifier.h"

namespace {

using namespace sarnox;

std::string workFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader's diagnostic lines would drown the fuzzer's own output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    char folderTemplate[] = "/tmp/gizmol-fuzz-XXXXXX";
    if (!::mkdtemp(folderTemplate)) std::abort();
    workFolder = folderTemplate;
    // A base directory of its own, holding the program's layout DTD (the
    // groups library writes its caches there).
    std::filesystem::create_directories(workFolder + "/layouts");
    std::filesystem::copy_file(std::string(GIZMOL_DATA_DIR) + "/layouts/Gizmol.dtd", workFolder + "/layouts/Gizmol.dtd");
    AppConfig::useFolderForTests(workFolder);
    AppConfig::instance().writeString("/base_dir", workFolder);
    // An empty plug-in folder: no plug-in scan of the system's folders.
    std::filesystem::create_directories(workFolder + "/plugins");
    AppConfig::instance().writeString("/VST/Path", workFolder + "/plugins");
    StaticDSP::reinitializeForTests(44100, 64, 512, 2);
    XmlPlatform::initialize();
    static SilentNotifier notifier;
    UserNotifier::install(&notifier);
    Factory::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool paste = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        std::unique_ptr<BoardLayout> layout;
        if (paste) {
            layout = std::make_unique<BoardLayout>();
            GizmolGroup& root = *layout->getRootGroup();
            root.setId("UID_fuzz_root");
            std::unique_ptr<Gizmol> module = Factory::instance().createGizmol("com.sarnox.Gain", "UID_1");
            if (module && module->init()) root.addChild(std::move(module));
            XMLSerializer serializer(1, false);
            serializer.pasteSelection(text, root);
        } else {
            const std::string path = workFolder + "/input.gizmol";
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
            XMLSerializer serializer(0, false);
            layout = serializer.load(path);
        }
        if (layout) {
            XMLSerializer writer(0, true);
            writer.layoutText(*layout);
        }
    }
    ParameterPool::instance().clear();
    MediaPool::instance().unloadAll();
    return 0;
}
