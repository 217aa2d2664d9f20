// What the benchmark programs set up before they make modules: configuration, base folder, XML parser, DSP settings, factory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class wxInitializer;

namespace sarnox::bench {

/// The program-wide set-up the application does at start-up, for a benchmark
/// program, with a configuration of its own: the user's configuration is never
/// read or written.
///
/// Makes a temporary work folder holding a configuration folder and a base
/// directory whose "layouts" folder holds the layout DTD ("Gizmol.dtd", copied
/// from the data folder), points the configuration at it and sets "/base_dir";
/// starts wxBase, initialises the XML platform, the DSP settings
/// (StaticDSP::init with the rate and block size, FFT size 512, overlap 2) and
/// the module factory with the program's start-up factories. The destructor
/// undoes it in reverse order (the device manager is shut down first) and
/// removes the work folder.
///
/// One environment per process at a time. GUI thread.
class BenchEnvironment {
public:
    /// Throws std::runtime_error with a message for the user when the data
    /// folder holds no "layouts/Gizmol.dtd", the work folder cannot be made, or
    /// the DSP settings in force differ from the ones asked for (an unsupported
    /// rate or block size falls back to the defaults).
    BenchEnvironment(int sampleRateHz, int blockSizeSamples, const std::string& dataFolder = defaultDataFolder());
    ~BenchEnvironment();

    BenchEnvironment(const BenchEnvironment&) = delete;
    BenchEnvironment& operator=(const BenchEnvironment&) = delete;

    /// The data folder of the source tree (its "layouts" folder holds the DTDs).
    static std::string defaultDataFolder();

    /// The base directory ("/base_dir") of the run, inside the work folder.
    std::string baseFolder() const { return (workFolder_ / "base").string(); }

private:
    // Undoes whatever the constructor got done, in reverse order; a second call does nothing.
    void tearDown();

    std::unique_ptr<wxInitializer> wx_;
    std::filesystem::path workFolder_;
    bool xmlInitialised_ = false;
};

}  // namespace sarnox::bench
