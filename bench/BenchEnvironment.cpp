// The benchmark programs' start-up and shut-down.
#include "BenchEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <wx/init.h>

#include "engine/DeviceManager.h"
#include "engine/ParameterPool.h"
#include "engine/StaticDSP.h"
#include "factory/Factory.h"
#include "factory/XmlPlatform.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AppConfig.h"

namespace sarnox::bench {

namespace {

// Falls back to /tmp when the system temp folder cannot be found; throws when no folder can be
// made.
std::filesystem::path makeWorkFolder() {
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) temp = "/tmp";
    std::string pattern = (temp / "gizmol_bench_XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the string's buffer, so `pattern` then names the new folder.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("Cannot make a temporary folder in " + temp.string());
    return pattern;
}

}  // namespace

// GIZMOL_DATA_DIR is a definition from the build.
std::string BenchEnvironment::defaultDataFolder() { return GIZMOL_DATA_DIR; }

BenchEnvironment::BenchEnvironment(int sampleRateHz, int blockSizeSamples, const std::string& dataFolder) {
    const std::filesystem::path dtd = std::filesystem::path(dataFolder) / "layouts" / "Gizmol.dtd";
    std::error_code error;
    // Checked before anything is started, so this throw needs no cleanup.
    if (!std::filesystem::is_regular_file(dtd, error))
        throw std::runtime_error("The data folder " + dataFolder + " holds no layouts/Gizmol.dtd");

    wx_ = std::make_unique<wxInitializer>();
    if (!wx_->IsOk()) throw std::runtime_error("wxBase could not be initialised");

    workFolder_ = makeWorkFolder();
    // A constructor that throws gets no destructor call, so the handler tears down itself and
    // rethrows.
    try {
        const std::filesystem::path layouts = workFolder_ / "base" / "layouts";
        std::filesystem::create_directories(layouts);
        std::filesystem::create_directories(workFolder_ / "config");
        std::filesystem::copy_file(dtd, layouts / "Gizmol.dtd");

        // A configuration of the run's own, naming the run's base directory: the
        // tests' redirection of the configuration, so the user's is never touched.
        AppConfig::useFolderForTests((workFolder_ / "config").string());
        // The configuration is already redirected, so this write lands in the work folder;
        // baseFolder needs workFolder_, set above.
        if (!AppConfig::instance().writeString("/base_dir", baseFolder()))
            throw std::runtime_error("Cannot set the base directory in the configuration");
        // An empty plug-in folder: the run does not scan the system's plug-ins.
        std::filesystem::create_directories(workFolder_ / "plugins");
        AppConfig::instance().writeString("/VST/Path", (workFolder_ / "plugins").string());

        // The start-up order of the application: XML parser, DSP settings, factories.
        XmlPlatform::initialize();
        // Set right after initialize, so tearDown terminates the XML platform only when it was
        // started.
        xmlInitialised_ = true;
        StaticDSP::init(sampleRateHz, blockSizeSamples, 1, 512, 2, 2);
        // Unsupported values fall back to defaults without an error, so the values in force are
        // compared with the ones asked for.
        if (StaticDSP::sampleRate != sampleRateHz || StaticDSP::bufferSize != blockSizeSamples)
            throw std::runtime_error("Unsupported sample rate or block size (rates 8000 to 192000 Hz, blocks 32, 64, "
                                     "128 or 256 samples)");
        // The first call makes the factory.
        Factory::instance();
    } catch (...) {
        tearDown();
        throw;
    }
}

BenchEnvironment::~BenchEnvironment() { tearDown(); }

void BenchEnvironment::tearDown() {
    // Each step checks for an existing instance, so a partly finished constructor or a second call
    // tears down only what exists; the device manager goes first.
    if (DeviceManager* devices = DeviceManager::existingInstance()) {
        devices->shutdown();
        DeviceManager::release();
    }
    if (Factory* factory = Factory::existingInstance()) {
        factory->clear();
        Factory::release();
    }
    if (MediaPool* media = MediaPool::existingInstance()) media->unloadAll();
    if (ParameterPool* parameters = ParameterPool::existingInstance()) parameters->clear();
    if (StaticDSP::isInitialised()) StaticDSP::freeTables();
    if (xmlInitialised_) {
        XmlPlatform::terminate();
        xmlInitialised_ = false;
    }
    // The configuration redirection is dropped before its folder is removed; removal errors are
    // ignored.
    if (!workFolder_.empty()) {
        AppConfig::useFolderForTests(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(workFolder_, ignored);
        workFolder_.clear();
    }
    // wxBase, started first, ends last.
    wx_.reset();
}

}  // namespace sarnox::bench
