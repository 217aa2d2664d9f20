// libFuzzer target: the step sequencer's custom data texts and pattern files from arbitrary bytes, then played.
//
// The first byte chooses the road: 0..9 gives the rest as the text of one of
// the ten custom data names (restored as a layout would), 254 loads a named
// pipe and 255 a link to /dev/zero as pattern files (both refused without
// blocking or reading), anything else writes the rest as a pattern file and
// loads it. The sequencer then plays a
// few patterns in playlist mode and in channel mode at a tempo that puts many
// boundaries into each block, so the renderer meets whatever was let through,
// and the state is written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "midi/MidiSequencer.h"
#include "platform/UserNotifier.h"
#include "SilentNotifier.h"

namespace {

using namespace sarnox;

const char* const names[] = {"sequences",    "sequencesSum", "seqsPlaying",     "seqsPlayingSum",
                             "playListStartEvent", "playListEndEvent", "playListSize", "defaultBPM",
                             "defaultNumSteps", "playList"};

std::string patternPath;
MidiSequencer* sequencer = nullptr;

void setParameter(MidiSequencer& s, int id, float value) {
    s.setParameterFloat(id, value);
    s.notifyParameterChanged(id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    char pathTemplate[] = "/tmp/gizmol-fuzz-gmsd-XXXXXX";
    const int fd = ::mkstemp(pathTemplate);
    if (fd < 0) std::abort();
    ::close(fd);
    patternPath = pathTemplate;
    StaticDSP::reinitializeForTests(8000, 256, 512, 2);
    static SilentNotifier notifier;
    UserNotifier::install(&notifier);
    static MidiSequencer module;
    if (!module.init()) std::abort();
    sequencer = &module;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    MidiSequencer& s = *sequencer;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] < 10) {
        s.setCustomData(names[data[0]], text);
        s.customDataRestored();
    } else if (data[0] >= 254) {
        const std::string other = patternPath + (data[0] == 254 ? ".pipe" : ".zero");
        ::unlink(other.c_str());
        if (data[0] == 254 ? ::mkfifo(other.c_str(), 0600) != 0 : ::symlink("/dev/zero", other.c_str()) != 0)
            std::abort();
        if (s.loadPattern(other)) std::abort();
        ::unlink(other.c_str());
    } else {
        std::ofstream(patternPath, std::ios::binary | std::ios::trunc) << text;
        s.loadPattern(patternPath);
    }

    // Play it: playlist mode first, then the channel patterns, each at high tempo with one step.
    for (int mode = 1; mode >= 0; --mode) {
        setParameter(s, MidiSequencer::PlaylistModeParameter, static_cast<float>(mode));
        setParameter(s, MidiSequencer::BpmParameter, 999.0f);
        setParameter(s, MidiSequencer::StepsParameter, 1.0f);
        s.setParameterBool(MidiSequencer::PlayingParameter, true);
        s.notifyParameterChanged(MidiSequencer::PlayingParameter);
        for (int block = 0; block < 8; ++block) s.tick();
        s.setParameterBool(MidiSequencer::PlayingParameter, false);
        s.notifyParameterChanged(MidiSequencer::PlayingParameter);
        s.tick();
    }
    std::string written;
    for (const std::string& name : s.getCustomDataNames()) s.getCustomData(name, written);
    return 0;
}
