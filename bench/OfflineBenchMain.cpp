// The offline benchmark program: renders the reference layout through the block cycle as fast as possible and prints the costs.
//
// Usage: gizmol_offline_bench [--voices N] [--seconds S] [--rate HZ] [--block SAMPLES]
// Defaults: 1 voice, 60 s, 44100 Hz, 256 samples per block. Each run belongs in its own
// process, so that the peak memory printed is that run's.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchGraph.h"
#include "OfflineRun.h"
#include "OfflineSink.h"
#include "ReferenceLayout.h"
#include "engine/DeviceManager.h"
#include "engine/StaticDSP.h"

namespace {

struct Options {
    int voices = 1;
    double seconds = 60.0;
    int rate = 44100;
    int block = 256;
};

bool readNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        double value = 0.0;
        if (i + 1 >= argc || !readNumber(argv[i + 1], value)) return false;
        const std::string name = argv[i++];
        if (name == "--voices" && value >= 1 && value <= 100000) options.voices = static_cast<int>(value);
        else if (name == "--seconds" && value > 0 && value <= 86400) options.seconds = value;
        else if (name == "--rate") options.rate = static_cast<int>(value);
        else if (name == "--block") options.block = static_cast<int>(value);
        else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sarnox;
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--voices N] [--seconds S] [--rate HZ] [--block SAMPLES]\n", argv[0]);
        return 2;
    }
    StaticDSP::init(options.rate, options.block, 1, 512, 2, 2);
    if (StaticDSP::sampleRate != options.rate || StaticDSP::bufferSize != options.block) {
        std::fprintf(stderr, "unsupported rate or block size (rates 8000 to 192000 Hz, blocks 32 to 256)\n");
        return 2;
    }

    int status = 0;
    {
        bench::BenchGraph graph;
        bench::OfflineSink sink(StaticDSP::bufferSize);
        if (!bench::buildReferenceLayout(graph, sink, options.voices)) {
            std::fprintf(stderr, "the reference layout could not be built\n");
            return 1;
        }
        const bench::OfflineRunResult result = bench::runOffline(graph, sink, options.seconds);
        char title[256];
        std::snprintf(title, sizeof title, "Reference layout: %d voice%s, %zu modules, %d Hz, block %d", options.voices,
                      options.voices == 1 ? "" : "s", graph.modules().size(), StaticDSP::sampleRate,
                      StaticDSP::bufferSize);
        std::printf("\n%s", bench::describe(result, title).c_str());
        // Not a timing check: a run that drove no block or made no sound is broken.
        if (result.blocks == 0 || !(result.outputRms > 0.0)) {
            std::fprintf(stderr, "the run rendered no sound\n");
            status = 1;
        }
    }
    DeviceManager::instance().shutdown();
    StaticDSP::freeTables();
    return status;
}
