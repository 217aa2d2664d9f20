// A process that reads a layout and runs blocks maps none of the device, download, font and audio file libraries; their first use maps each.
//
// The check runs in a fresh process (this program started again for one test):
// earlier tests in this one may have used the libraries already.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BenchEnvironment.h"
#include "OfflineRun.h"
#include "OfflineSink.h"
#include "ReferenceLayout.h"
#include "SinkPulls.h"
#include "engine/AudioDeviceSource.h"
#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/StaticDSP.h"
#include "factory/UrlFetcher.h"
#include "factory/XMLSerializer.h"
#include "platform/MidiSystem.h"
#include "platform/MonospaceFonts.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

extern char** environ;

namespace sarnox {
namespace {

const char* const childVariable = "GIZMOL_STARTUP_LIBRARIES_CHILD";

/// Whether a file whose name starts with `prefix` ("libcurl.so") is mapped in this process.
bool mapped(const std::string& prefix) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

/// The libraries only devices, downloads, fonts and audio files need, with what they drag in.
const std::vector<std::string> lateLibraries = {"libcurl",   "libportaudio", "libjack",   "librtmidi", "libasound",
                                                "libfontconfig", "libxerces", "libgnutls", "libsndfile", "libFLAC"};

TEST(StartupLibrariesTest, LibrariesAreMappedOnlyByTheirFirstUse) {
    if (std::getenv(childVariable)) GTEST_SKIP() << "the child's own run";
    std::vector<std::string> arguments = {"/proc/self/exe",
                                          "--gtest_filter=StartupLibrariesTest.ChildRun"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {std::string(childVariable) + "=1",
                                          // No JACK server to talk to: PortAudio's and RtMidi's tries fail at once.
                                          "JACK_DEFAULT_SERVER=gizmol-nobody-" + std::to_string(::getpid()),
                                          "JACK_NO_START_SERVER=1"};
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("JACK_DEFAULT_SERVER=", 0) != 0) variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    EXPECT_EQ(test::exitCodeOfChild(child, 300), 0) << "the child's failures are printed above";
}

// Run by the test above in a process of its own; skipped otherwise.
TEST(StartupLibrariesTest, ChildRun) {
    if (!std::getenv(childVariable)) GTEST_SKIP() << "run by LibrariesAreMappedOnlyByTheirFirstUse";
    for (const std::string& library : lateLibraries) EXPECT_FALSE(mapped(library)) << library << " at start";

    // Read a layout and run blocks through the core.
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    bench::BenchEnvironment environment(44100, 256);
    test::TempDir folder;
    const std::string path = folder.file("reference.gizmol");
    bench::writePolyphonicReferenceLayout(2, path);
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> layout = reader.load(path);
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    auto* sink = static_cast<bench::OfflineSink*>(root.addChild(std::make_unique<bench::OfflineSink>()));
    ASSERT_TRUE(sink->init());
    std::string problem;
    ASSERT_TRUE(bench::connectSink(root, *sink, {}, reader.idRemap(), problem)) << problem;
    sink->keepFrames(256);
    EXPECT_TRUE(bench::runOffline(*sink, bench::countProcessingModules(root), 0.1).outputFinite);
    for (const std::string& library : lateLibraries)
        EXPECT_FALSE(mapped(library)) << library << " after reading a layout and running blocks";

    // Each first use maps its library (whether or not there is anything to find).
    EXPECT_TRUE(bench::writeKeptOutput(*sink, folder.file("kept.wav"), problem)) << problem;
    EXPECT_TRUE(mapped("libsndfile.so.1"));
    MonospaceFonts::find();
    EXPECT_TRUE(mapped("libfontconfig.so.1"));
    try {
        fetchUrl("http://127.0.0.1:9/nothing");
    } catch (const FetchError&) {
        // Nobody listens there: the library was loaded to find that out.
    }
    EXPECT_TRUE(mapped("libcurl.so.4"));
    MidiSystem::outputPortNames();
    EXPECT_TRUE(mapped("librtmidi.so.6"));
    std::unique_ptr<AudioDeviceSource> audio = AudioDeviceSource::makePortAudio();
    audio->initialize();
    EXPECT_TRUE(mapped("libportaudio.so.2"));
    EXPECT_GE(audio->deviceCount(), 0);
    audio->terminate();
    // The XML reader's curl (built against GnuTLS) is never loaded: it reaches ours.
    EXPECT_FALSE(mapped("libcurl-gnutls"));
    EXPECT_FALSE(mapped("libxerces"));
}

}  // namespace
}  // namespace sarnox
