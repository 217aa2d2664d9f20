// The offline benchmark program: writes the reference layout, or loads a layout and runs it through the block cycle as fast as possible.
//
// Run with --help for the usage. Each run belongs in its own process, so that the
// peak memory printed is that run's. The numbers go to standard output; the
// program's diagnostic lines (module set-up, layout reader) to standard error.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchEnvironment.h"
#include "OfflineRun.h"
#include "OfflineSink.h"
#include "ReferenceLayout.h"
#include "ResultOutput.h"
#include "SinkPulls.h"
#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/StaticDSP.h"
#include "factory/XMLSerializer.h"
#include "platform/LargePageHeap.h"

namespace {

using namespace sarnox;

// Printed whole to standard output for --help, and after the reason to standard error when parse
// rejects the arguments.
const char* const usageText =
    "usage: gizmol_offline_bench [options] LAYOUT\n"
    "       gizmol_offline_bench --write-reference VOICES [--rate HZ] [--block SAMPLES] LAYOUT\n"
    "       gizmol_offline_bench --write-reference-grouped VOICES [--rate HZ] [--block SAMPLES] LAYOUT\n"
    "       gizmol_offline_bench --write-reference-poly VOICES [--rate HZ] [--block SAMPLES] LAYOUT\n"
    "\n"
    "The first form loads the layout file LAYOUT (\".gizmol\"), places an offline stereo sink in its\n"
    "root group, links the chosen outputs into it, and runs the block cycle of the clock master\n"
    "(tempo sources, the sink's pull, clock tick, time advance) as fast as it can for the seconds\n"
    "of audio asked for. It prints the seconds of audio, the wall time, the real-time factor, the\n"
    "nanoseconds per module per block, the peak memory and the output's RMS, after the time the layout\n"
    "reader took. The numbers are not\n"
    "checked; a run that makes no sound, or NaN or infinite samples, ends with status 1.\n"
    "\n"
    "The second form writes the reference layout with VOICES voices (1 to 2500) to LAYOUT: voice i\n"
    "(from 0) is an Oscillator (sine, frequency from a Constant of 220 + i Hz, amplitude from a shared\n"
    "Constant of 1) into a Basic Filter (One-Pole LP, cutoff from a shared Constant of 1000 Hz) into a\n"
    "Gain of 1/VOICES named \"Output <i + 1>\": 4 modules per voice and 2 shared. The gains are written\n"
    "with three decimals: beyond 1000 voices they read as 0, and the layout is for --read-only.\n"
    "\n"
    "The third form writes the same work with each voice in a group of its own named \"Output <i + 1>\"\n"
    "(its frequency Constant, Oscillator, Basic Filter and Gain inside): the shared amplitude and cutoff\n"
    "come in through the group's two inputs, the Gain's left and right leave through its two outputs.\n"
    "\n"
    "The fourth form writes the work played by polyphony adapters (VOICES 1 to 100; one adapter named\n"
    "\"Output <k + 1>\" per 50 voices): a voice is a group of a Note Extractor driving the Oscillator\n"
    "into the Basic Filter (cutoff from a Constant inside) into the Gain, and voice i holds note 24 + i\n"
    "for the whole run, made by a Note Creator outside (frequency, amplitude and gate from Constants)\n"
    "into its adapter's MIDI input: 7 modules per voice and 2 shared.\n"
    "\n"
    "Options:\n"
    "  --seconds S          seconds of audio to render (default 60)\n"
    "  --rate HZ            sample rate, 8000 to 192000 (default 44100)\n"
    "  --block SAMPLES      samples per block: 32, 64, 128 or 256 (default 256)\n"
    "  --pull MODULE[:CHANNEL | :LEFT:RIGHT]\n"
    "                       play a module of the root group (a unique id as in the file, or a\n"
    "                       name: every module of that name): its sample outputs LEFT and RIGHT go\n"
    "                       to the sink's left and right, one CHANNEL goes to both; without\n"
    "                       channels, its first sample output left and its second (or its first\n"
    "                       again) right. Repeatable; what reaches one side sums.\n"
    "                       Without --pull, every module of the root group named \"Output\" or\n"
    "                       \"Output <anything>\" is played so: the reference layout's voice gains.\n"
    "  --write-output FILE  also write what the sink played to FILE, a stereo WAV file of\n"
    "                       32-bit float samples (the whole run is kept in memory first)\n"
    "  --read-only          print how long the layout reader took for the layout, and run nothing\n"
    "  --data DIR           folder whose layouts/Gizmol.dtd the layout reader validates with\n"
    "                       (default: the source tree's data folder)\n"
    "  --help               this text\n"
    "\n"
    "The program keeps a configuration and base directory of its own in a temporary folder: the\n"
    "user's configuration is neither read nor written.\n";

// Everything parse reads from the command line. The defaults stand for any option not given; a
// write option turns the run into writing a layout.
struct Options {
    int writeVoices = 0;  // 0: load and run
    // Set by --write-reference-grouped and cleared by --write-reference. writeReference tests
    // writePolyphonic first, so that one wins when both are set.
    bool writeGrouped = false;
    bool writePolyphonic = false;
    bool readOnly = false;
    double seconds = 60.0;
    int rate = 44100;
    int block = 256;
    std::vector<bench::SinkPull> pulls;
    // Taken once, when Options is built, so --data only replaces it.
    std::string dataFolder = bench::BenchEnvironment::defaultDataFolder();
    std::string layoutFile;
    std::string outputFile;  // empty: nothing written
    bool help = false;
};

// Succeeds only when strtod used the whole string, used at least one character, and gave a finite
// value. "12abc" fails because end stops at 'a'. An empty string fails because end stays at the
// start. "inf" parses but fails isfinite.
bool readNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && end != text.c_str() && std::isfinite(out);
}

// Accepts only whole values in the inclusive range [low, high]. "256" gives 256 and "256.5" fails
// the floor test. Because strtod reads exponents, "2e2" passes as 200. The range check runs before
// the cast, so the int conversion only sees values in range.
bool readWhole(const std::string& text, double low, double high, int& out) {
    double value = 0.0;
    if (!readNumber(text, value) || value != std::floor(value) || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

/// False with the reason when the arguments do not make a run.
bool parse(int argc, char** argv, Options& options, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Returns at once, so later arguments are never checked and a missing layout file is not
        // reported.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        if (name == "--read-only") {
            options.readOnly = true;
            continue;
        }
        // Any argument not starting with "--" is the layout path, including a lone "-x". A second
        // such argument is an error rather than a replacement.
        if (name.rfind("--", 0) != 0) {
            if (!options.layoutFile.empty()) {
                problem = "more than one layout file";
                return false;
            }
            options.layoutFile = name;
            continue;
        }
        // Every remaining "--" option takes a value. An unknown option given last is therefore
        // reported as needing a value, not as unknown.
        if (i + 1 >= argc) {
            problem = name + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        bool good = true;
        // Both forms share the read-only voice limit. When several write options are given, the
        // last one's count stands.
        if (name == "--write-reference" || name == "--write-reference-grouped") {
            good = readWhole(value, 1, bench::kMaxReadOnlyVoices, options.writeVoices);
            options.writeGrouped = name == "--write-reference-grouped";
        } else if (name == "--write-reference-poly") {
            good = readWhole(value, 1, bench::kMaxPolyphonicVoices, options.writeVoices);
            options.writePolyphonic = true;
        } else if (name == "--seconds") {
            // Seconds must be positive and at most 86400. Fractions such as 0.5 are allowed.
            good = readNumber(value, options.seconds) && options.seconds > 0.0 && options.seconds <= 86400.0;
        } else if (name == "--rate") {
            // readWhole rejects fractions such as 44100.5 and anything below 1.
            good = readWhole(value, 1, 1e9, options.rate);
        } else if (name == "--block") {
            good = readWhole(value, 1, 1e9, options.block);
        } else if (name == "--pull") {
            // The pull is stored only if parseSinkPull accepts it, so a bad --pull stops parsing.
            bench::SinkPull pull;
            good = bench::parseSinkPull(value, pull);
            if (good) options.pulls.push_back(pull);
        } else if (name == "--data") {
            options.dataFolder = value;
        } else if (name == "--write-output") {
            options.outputFile = value;
        } else {
            problem = "unknown option " + name;
            return false;
        }
        if (!good) {
            problem = "bad value for " + name + ": " + value;
            return false;
        }
    }
    // Required in every form: for the write forms it is the path the layout is written to.
    if (options.layoutFile.empty()) {
        problem = "no layout file";
        return false;
    }
    return true;
}

// Writes one of the three reference layouts to path and reports it on results; it always returns
// status 0. The polyphonic test comes first, so it overrides a grouped flag.
int writeReference(const Options& options, const std::string& path, std::FILE* results) {
    if (options.writePolyphonic)
        bench::writePolyphonicReferenceLayout(options.writeVoices, path);
    else if (options.writeGrouped)
        bench::writeGroupedReferenceLayout(options.writeVoices, path);
    else
        bench::writeReferenceLayout(options.writeVoices, path);
    // The plain and grouped forms share one module count because they hold the same modules.
    const int modules = options.writePolyphonic ? bench::polyphonicReferenceModuleCount(options.writeVoices)
                                                : bench::referenceModuleCount(options.writeVoices);
    // Gives, for example, "Wrote the grouped reference layout with 1 voice (...)". The plural "s"
    // is dropped only for exactly one voice.
    std::fprintf(results, "Wrote the %sreference layout with %d voice%s (%d modules) to %s\n",
                 options.writePolyphonic ? "polyphonic " : options.writeGrouped ? "grouped " : "", options.writeVoices,
                 options.writeVoices == 1 ? "" : "s", modules, path.c_str());
    return 0;
}

// Loads the layout and times only the reader. With --read-only it stops there; otherwise it adds
// the sink, links it, runs the offline cycle and prints the result. It returns 1 when a step fails
// or no usable sound came out.
int loadAndRun(const Options& options, const std::string& path, std::FILE* results) {
    XMLSerializer reader(0, false);
    const auto readStart = std::chrono::steady_clock::now();
    // readStart is taken just before this call, so readSeconds covers reader.load alone and not
    // the module count printed after it.
    std::unique_ptr<BoardLayout> layout = reader.load(path);
    const double readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
    // A layout with no root group is treated like a failed load, since everything below works on
    // the root.
    if (!layout || !layout->getRootGroup()) {
        std::fprintf(stderr, "The layout %s could not be loaded\n", path.c_str());
        return 1;
    }
    GizmolGroup& root = *layout->getRootGroup();
    std::fprintf(results, "Read %s: %zu modules in %.3f s\n", path.c_str(), bench::countProcessingModules(root),
                 readSeconds);
    // Flushing makes the read line appear before a long run starts, or before a read-only exit.
    std::fflush(results);
    if (options.readOnly) return 0;

    // The sink goes where a device module would be: into the root group, linked from what it plays.
    auto made = std::make_unique<bench::OfflineSink>();
    // On failure, made still owns the sink and destroys it on return.
    if (!made->init()) {
        std::fprintf(stderr, "The offline sink could not be initialised\n");
        return 1;
    }
    // root takes ownership here. made is moved-from after this line, so the returned pointer is
    // the only handle used from now on.
    auto* sink = static_cast<bench::OfflineSink*>(root.addChild(std::move(made)));
    std::string problem;
    // Ids given with --pull are resolved through the reader's id remap, because unique ids are
    // written as they appear in the file. With no pulls, the "Output" modules are linked.
    if (!bench::connectSink(root, *sink, options.pulls, reader.idRemap(), problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }

    // Uses the same ceil(seconds × rate / block) formula that runOffline uses for its block count,
    // so the reserve covers every block it drives. For example, 60 s at 44100 Hz with a 256-sample
    // block gives ceil(10335.94) = 10336 blocks, or 2646016 frames.
    if (!options.outputFile.empty())
        sink->keepFrames(static_cast<std::size_t>(std::ceil(options.seconds * StaticDSP::sampleRate /
                                                            StaticDSP::bufferSize)) *
                         static_cast<std::size_t>(StaticDSP::bufferSize));
    const bench::OfflineRunResult result =
        bench::runOffline(*sink, bench::countProcessingModules(root), options.seconds);
    // Counts the links on input 0 (left) and input 1 (right) for the title only.
    const int links = sink->getInputLinkCount(0) + sink->getInputLinkCount(1);
    const std::string title = "Layout " + path + " (\"" + root.getName() + "\"): " + std::to_string(links) +
                              " links into the sink, " + std::to_string(StaticDSP::sampleRate) + " Hz, block " +
                              std::to_string(StaticDSP::bufferSize);
    std::fprintf(results, "%s", bench::describe(result, title).c_str());
    std::fflush(results);

    // Not a timing check: a run that drove no block, made no sound or made NaN is broken.
    if (result.blocks == 0 || !(result.outputRms > 0.0) || !result.outputFinite) {
        std::fprintf(stderr, "The run rendered no usable sound\n");
        return 1;
    }
    // The WAV file is written only after the checks pass, so a broken run leaves no output file.
    if (!options.outputFile.empty() && !bench::writeKeptOutput(*sink, options.outputFile, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Exit status 2 means bad arguments, 1 means a failed load, write or run, and 0 means success or
// --help.
int main(int argc, char** argv) {
    // Loading a layout touches many small blocks: back the heap with large pages.
    sarnox::reserveLargePageHeap(sarnox::kStartupHeapReserveBytes);
    // Declared after the large-page heap is reserved, so the option strings are among the first
    // allocations it backs.
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem)) {
        std::fprintf(stderr, "gizmol_offline_bench: %s\n%s", problem.c_str(), usageText);
        return 2;
    }
    // Checked after parse because parse returns true as soon as it sees --help.
    if (options.help) {
        std::fputs(usageText, stdout);
        return 0;
    }

    // Relative names are taken from the working directory, not from the base directory.
    std::error_code error;
    // If absolute fails, error is set and the name is used exactly as given.
    std::string path = std::filesystem::absolute(options.layoutFile, error).lexically_normal().string();
    if (error) path = options.layoutFile;
    // Exceptions from setting up the environment, writing a layout or loading and running one are
    // all reported as status 1.
    try {
        // The numbers keep standard output; the program's own diagnostic lines go to standard error.
        bench::ResultOutput output;
        bench::BenchEnvironment environment(options.rate, options.block, options.dataFolder);
        // parse sets writeVoices to 1 or more only for a write option, so 0 selects load and run.
        return options.writeVoices > 0 ? writeReference(options, path, output.results())
                                       : loadAndRun(options, path, output.results());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "gizmol_offline_bench: %s\n", failure.what());
        return 1;
    }
}
