// The pooled-file player, looper and sampler: interpolation kernels, playback, the file choices following the
// pool, the use counts they hold, outside input and the processing thread's budget.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/GizmolGUI.h"
#include "engine/Parameter.h"
#include "engine/SyncInfo.h"
#include "engine/SyncSource.h"
#include "io/audiofile/AudioFileLooper.h"
#include "io/audiofile/BasicAudioFilePlayer.h"
#include "io/audiofile/CheapoSampler.h"
#include "io/audiofile/FileInterpolation.h"
#include "io/audiofile/PooledFileSlot.h"
#include "io/mediapool/MediaPool.h"
#include "modules/ModuleTestHelpers.h"
#include "support/MidiTestEvents.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/TempDir.h"
#include "support/TestAudioFiles.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::ProbeGizmol;
using test::ScriptedSource;
using test::TestGraph;

// The block length shared by the graph and by every per-sample expectation below.
constexpr int kBlock = 64;

/// Empties the pool when made and, declared first, once everything else is gone.
struct PoolReset {
    // Starts each test with an empty pool, so files loaded by earlier tests do not appear in the
    // choices.
    PoolReset() { MediaPool::instance().unloadAll(); }
    // Members are destroyed in reverse order, so this runs after the graph and temporary folder
    // members are gone. The pool can then unload files the modules held.
    ~PoolReset() { MediaPool::instance().unloadAll(); }
};

/// An editor that records what a module tells it about its choices.
class RecordingEditor : public GizmolGUI {
public:
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    // Records calls as, for example, "append 0 second.wav", so one vector comparison checks both
    // the order and the content.
    void appendChoice(int id, const std::string& text) override {
        calls.push_back("append " + std::to_string(id) + " " + text);
    }
    void removeChoice(int id, const std::string& text) override {
        calls.push_back("remove " + std::to_string(id) + " " + text);
    }
    std::vector<std::string> calls;
};

/// A tempo source that publishes whatever the test put in `next` at each tick.
class TempoSource : public SyncSource {
public:
    const std::string& getOwnerId() const override { return ownerId_; }
    // Copies next into the source's own sync info before the base tick, so listeners see the
    // values the test set.
    void tick() override {
        getOwnSyncInfo() = next;
        SyncSource::tick();
    }
    SyncInfo next;

private:
    std::string ownerId_ = "UID_tempo";
};

// Each test gets an empty shared pool, a temporary folder and a 64-frame graph. The helpers load
// files into the pool and pick them on a module's parameters.
class PooledFiles : public ::testing::Test {
protected:
    /// Pools a 32-bit float WAV file of the frames (one channel, or interleaved
    /// for more) and answers its short name.
    std::string pooled(const std::string& name, const std::vector<float>& samples, int channels = 1,
                       int rate = 44100) {
        const std::string path = folder.file(name);
        // 0x010006 is the 32-bit float WAV format, so the samples read back exactly.
        test::writeAudioFile(path, samples, channels, 0x010006, rate);
        // Loading prints to stdout, which is captured and thrown away.
        testing::internal::CaptureStdout();
        const MediaLoadResult result = pool.load(path);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, MediaLoadResult::Loaded) << name;
        // The short name returned here is the string the modules list as a choice and accept
        // through choose.
        return pool.shortName(path);
    }
    std::string pathOf(const std::string& name) { return folder.file(name); }

    // Frame f holds f * step. For example, ramp(100, 0.01) has 0.37 at frame 37.
    static std::vector<float> ramp(int frames, float step) {
        std::vector<float> x(static_cast<std::size_t>(frames));
        for (int f = 0; f < frames; ++f) x[static_cast<std::size_t>(f)] = static_cast<float>(f) * step;
        return x;
    }

    // Sets the choice by its text and notifies, so the module looks the name up in the pool.
    static void choose(Gizmol& module, int id, const std::string& name) {
        module.setParameterString(id, name);
        module.notifyParameterChanged(id);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    PoolReset reset;
    MediaPool& pool = MediaPool::instance();
    test::TempDir folder;
    TestGraph graph{kBlock};
};

// ---------------------------------------------------------------------------------------------- kernels

TEST(FileInterpolation, EachKindOnShortFrameSets) {
    // Frames 0,0,1,0,0 then guard frames (copies of the start).
    const float x[12] = {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    // Kind 0 truncates the position: 1.5 reads frame 1 (0) and 2.9 reads frame 2 (1).
    EXPECT_FLOAT_EQ(interpolateFrame<0>(x, 1.5f), 0.0f);
    EXPECT_FLOAT_EQ(interpolateFrame<0>(x, 2.9f), 1.0f);
    // Kind 1 rounds to the nearest frame, with ties going to the even one, so both 1.5 and 2.5
    // land on frame 2.
    EXPECT_FLOAT_EQ(interpolateFrame<1>(x, 1.5f), 1.0f);  // ties go to even
    EXPECT_FLOAT_EQ(interpolateFrame<1>(x, 2.5f), 1.0f);
    // Kind 2 is linear. Halfway between 0 and 1 gives 0.5.
    EXPECT_FLOAT_EQ(interpolateFrame<2>(x, 1.5f), 0.5f);
    // Kinds 3 and 4 both give 0.5625 at 1.5, above the linear 0.5.
    EXPECT_FLOAT_EQ(interpolateFrame<3>(x, 1.5f), 0.5625f);
    EXPECT_FLOAT_EQ(interpolateFrame<4>(x, 1.5f), 0.5625f);
    for (float p : {0.0f, 0.7f, 1.5f, 1.999f}) EXPECT_FLOAT_EQ(interpolateFrame<5>(x, p), 1.0f) << p;
    // Truncation at -5 reads frame 0 once clamped; from the frame count on, the last frame.
    EXPECT_FLOAT_EQ(interpolateFrame<0>(x, clampFramePosition(-5.0f, 5.0f)), 0.0f);
    // A position at or past the frame count clamps to the last frame, 4 of 5. NaN and infinity
    // both clamp to 0.
    EXPECT_FLOAT_EQ(clampFramePosition(5.0f, 5.0f), 4.0f);
    EXPECT_FLOAT_EQ(clampFramePosition(NAN, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(clampFramePosition(INFINITY, 5.0f), 0.0f);
}

// For every kind, a whole position reads its stored frame. withFileInterpolation turns the runtime
// kind into the compile-time value used as the template argument.
TEST(FileInterpolation, WholePositionsReadTheirFrameExactly) {
    const float x[14] = {0.3f, -0.7f, 0.25f, 0.9f, -0.1f, 0.55f, -0.45f, 0.3f, -0.7f, 0.25f, 0.9f, -0.1f, 0.55f, 0};
    for (int kind = 0; kind <= 5; ++kind)
        for (int f = 2; f <= 6; ++f)
            withFileInterpolation(kind, [&](auto k) {
                EXPECT_NEAR(interpolateFrame<decltype(k)::value>(x, static_cast<float>(f)), x[f], 1e-6f)
                    << kind << " at " << f;
            });
}

// ---------------------------------------------------------------------------------------------- player

struct PlayerRig {
    BasicAudioFilePlayer& player;
    ScriptedSource& source;
    // Links the four source channels to player inputs 0 to 3. The tests feed them, in order,
    // trigger, gate, position and amplitude.
    PlayerRig(TestGraph& graph)
        : player(graph.add<BasicAudioFilePlayer>()), source(graph.add<ScriptedSource>(4)) {
        for (std::uint16_t c = 0; c < 4; ++c) graph.link(source, c, player, c);
    }
};

// With no file, outputs 0 to 2 stay at 0 even with trigger, gate and amplitude held at 1. Output 3
// reports the engine rate of 44100.
TEST_F(PooledFiles, PlayerWithoutAFileIsSilentAndShowsTheEngineRate) {
    PlayerRig rig(graph);
    rig.source.hold(0, 1.0f);
    rig.source.hold(1, 1.0f);
    rig.source.hold(3, 1.0f);
    const auto out = test::render(graph, rig.player, 1);
    EXPECT_EQ(rig.player.getInputChannels()[2].longName, "Play Position [0, (# of samples in file-1)]");
    EXPECT_EQ(rig.player.getOutputChannels()[3].longName, "Sample rate of audio file");
    for (int k = 0; k < kBlock; ++k) {
        ASSERT_EQ(out[0][k], 0.0f);
        ASSERT_EQ(out[1][k], 0.0f);
        ASSERT_EQ(out[2][k], 0.0f);
        ASSERT_EQ(out[3][k], 44100.0f);
    }
}

// The file has 100 frames at 22050 Hz and uses truncation. Output 2 shows the frame count and
// output 3 the file's rate on every sample, and the single channel feeds both audio outputs.
TEST_F(PooledFiles, PlayerArmsOnTheNearestIntegerAndTheGateStopsIt) {
    const std::string name = pooled("ramp.wav", ramp(100, 0.01f), 1, 22050);
    PlayerRig rig(graph);
    rig.player.setParameterFloat(BasicAudioFilePlayer::InterpolationParameter, 0.0f);
    rig.player.notifyParameterChanged(BasicAudioFilePlayer::InterpolationParameter);
    choose(rig.player, BasicAudioFilePlayer::WaveFileParameter, name);
    // Trigger 1.6 (nearest 2) does not arm; 0.6 (nearest 1) at sample 8 does; gate 0.4 (nearest 0) at 40 stops.
    std::vector<float> trigger(kBlock, 0.0f), gate(kBlock, 1.0f), position(kBlock), amplitude(kBlock, 2.0f);
    trigger[2] = 1.6f;
    trigger[8] = 0.6f;
    gate[40] = 0.4f;
    // Positions k + 0.25 truncate to frame k. With amplitude 2 the output is 2 * 0.01 * k, so
    // sample 30 gives 0.6.
    for (int k = 0; k < kBlock; ++k) position[k] = static_cast<float>(k) + 0.25f;
    position[20] = -5.0f;
    position[21] = 100.0f;
    rig.source.play(0, trigger);
    rig.source.play(1, gate, 1.0f);
    rig.source.play(2, position, 3.0f);
    rig.source.play(3, amplitude, 2.0f);
    auto out = test::render(graph, rig.player, 1);
    for (int k = 0; k < kBlock; ++k) {
        ASSERT_EQ(out[2][k], 100.0f);
        ASSERT_EQ(out[3][k], 22050.0f);
        ASSERT_EQ(out[0][k], out[1][k]) << "one channel plays on both outputs";
        float expected = k >= 8 && k < 40 ? 2.0f * 0.01f * static_cast<float>(k) : 0.0f;
        if (k == 20) expected = 0.0f;         // -5 reads frame 0
        if (k == 21) expected = 2.0f * 0.99f;  // the frame count reads the last frame
        ASSERT_NEAR(out[0][k], expected, 1e-6f) << k;
    }
    EXPECT_FALSE(rig.player.isArmed());
    // Choosing nothing silences it, shows no frames and the engine rate again.
    choose(rig.player, BasicAudioFilePlayer::WaveFileParameter, PooledFileSlot::kNone);
    out = test::render(graph, rig.player, 1);
    EXPECT_EQ(out[0][5], 0.0f);
    EXPECT_EQ(out[2][5], 0.0f);
    EXPECT_EQ(out[3][5], 44100.0f);
}

// Stereo frame f holds 0.1f on the left and -0.1f on the right. Position 4 therefore gives 0.4 and
// -0.4.
TEST_F(PooledFiles, PlayerReadsTwoChannelsAndSurvivesAnyInput) {
    std::vector<float> stereo;
    for (int f = 0; f < 10; ++f) {
        stereo.push_back(0.1f * static_cast<float>(f));
        stereo.push_back(-0.1f * static_cast<float>(f));
    }
    const std::string name = pooled("stereo.wav", stereo, 2);
    PlayerRig rig(graph);
    choose(rig.player, BasicAudioFilePlayer::WaveFileParameter, name);
    rig.source.hold(0, 1.0f);
    rig.source.hold(1, 1.0f);
    rig.source.hold(2, 4.0f);
    rig.source.hold(3, 1.0f);
    auto out = test::render(graph, rig.player, 1);
    EXPECT_NEAR(out[0][3], 0.4f, 1e-6f);
    EXPECT_NEAR(out[1][3], -0.4f, 1e-6f);
    // Every input is first driven to the extreme value. Then only the position stays extreme, and
    // each of the six kinds must still give a finite sample.
    for (float extreme : {NAN, INFINITY, -INFINITY, 3e38f, -3e38f}) {
        for (std::uint16_t c = 0; c < 4; ++c) rig.source.hold(c, extreme);
        test::render(graph, rig.player, 1);
        rig.source.hold(0, 1.0f);
        rig.source.hold(1, 1.0f);
        rig.source.hold(3, 1.0f);
        for (int kind = 0; kind <= 5; ++kind) {
            test::setAndNotify(rig.player, BasicAudioFilePlayer::InterpolationParameter, static_cast<float>(kind));
            out = test::render(graph, rig.player, 1);  // the position alone is extreme
            ASSERT_TRUE(std::isfinite(out[0][10])) << extreme << " kind " << kind;
        }
    }
}

// ---------------------------------------------------------------------------------------------- looper

TEST_F(PooledFiles, LooperWrapsForwardsAndBackwards) {
    // A 40-frame ramp with truncation, played at speeds 1 and -1 on a fresh looper each time.
    const std::vector<float> x = ramp(40, 0.01f);
    const std::string name = pooled("loop.wav", x);
    for (float speed : {1.0f, -1.0f}) {
        auto& looper = graph.add<AudioFileLooper>();
        test::setAndNotify(looper, AudioFileLooper::InterpolationParameter, 0.0f);
        test::setAndNotify(looper, AudioFileLooper::AmplitudeParameter, 1.0f);
        test::setAndNotify(looper, AudioFileLooper::SpeedParameter, speed);
        choose(looper, AudioFileLooper::AudioFileParameter, name);
        const auto first = test::render(graph, looper, 1);
        // The amplitude rises from 0 over the first block.
        EXPECT_NEAR(first[0][32], x[speed > 0 ? 32 : 8] * 0.5f, 1e-6f);
        const auto out = test::render(graph, looper, 2);
        for (int k = 0; k < 2 * kBlock; ++k) {
            const int n = kBlock + k;
            // n counts samples from the start, including the first block. For example, n = 64
            // reads frame 24 going forwards and frame (40 - 24) % 40 = 16 going backwards.
            const int frame = speed > 0 ? n % 40 : (40 - n % 40) % 40;
            ASSERT_NEAR(out[0][k], x[frame], 1e-6f) << "speed " << speed << " sample " << n;
            ASSERT_EQ(out[0][k], out[1][k]);
        }
        // Removed before the next speed, so the second pass starts from a new looper.
        graph.remove(looper);
    }
}

// A 22050 Hz file on a 44100 Hz engine advances half a frame per sample, so after 128 samples the
// position is 64.
TEST_F(PooledFiles, LooperCorrectsForTheFilesRateAndKeepsThePhaseAcrossAFileChange) {
    const std::string slow = pooled("slow.wav", ramp(200, 0.001f), 1, 22050);
    const std::string other = pooled("other.wav", ramp(81, 0.01f));
    auto& looper = graph.add<AudioFileLooper>();
    test::setAndNotify(looper, AudioFileLooper::InterpolationParameter, 2.0f);
    test::setAndNotify(looper, AudioFileLooper::AmplitudeParameter, 1.0f);
    choose(looper, AudioFileLooper::AudioFileParameter, slow);
    auto out = test::render(graph, looper, 2);
    EXPECT_FLOAT_EQ(looper.getPosition(), 64.0f);  // half a frame per sample
    // Sample 74 sits at position 37 and sample 75 at 37.5. Linear interpolation gives 0.0375
    // there.
    EXPECT_NEAR(out[0][kBlock + 10], 0.001f * 37.0f, 1e-6f);
    EXPECT_NEAR(out[0][kBlock + 11], 0.001f * 37.5f, 1e-6f);
    // Loop end 199; at position 64 the phase is 64/199: the new file (loop end 80) continues there.
    choose(looper, AudioFileLooper::AudioFileParameter, other);
    // The new file waits as pending until the next block takes it.
    EXPECT_NE(looper.pendingFile(), nullptr);
    out = test::render(graph, looper, 1);
    EXPECT_EQ(looper.pendingFile(), nullptr);
    // The phase carries over: 80 * 64 / 199 ≈ 25.73, so the first sample is about 0.2573.
    const float start = 80.0f * 64.0f / 199.0f;
    EXPECT_NEAR(out[0][0], 0.01f * start, 1e-4f);
}

TEST_F(PooledFiles, LooperUnderTempoSyncLastsOneBarAndRestartsOnTheBarLine) {
    // 88201 frames give a loop end of 88200, and the values repeat every 1000 frames, so jumps in
    // the frame index show in the output.
    std::vector<float> x(88201);
    for (std::size_t f = 0; f < x.size(); ++f) x[f] = static_cast<float>(f % 1000) * 0.001f;
    const std::string name = pooled("bar.wav", x);
    auto& looper = graph.add<AudioFileLooper>();
    TempoSource tempo;
    test::setAndNotify(looper, AudioFileLooper::InterpolationParameter, 0.0f);
    test::setAndNotify(looper, AudioFileLooper::AmplitudeParameter, 1.0f);
    looper.setSyncSource(&tempo);
    tempo.addListener(&looper);
    test::setAndNotify(looper, AudioFileLooper::SpeedParameter, 2.0f);  // not taken while following a source
    choose(looper, AudioFileLooper::AudioFileParameter, name);
    tempo.next.tempo = 120.0;
    tempo.next.playing = true;
    tempo.next.samplesToNextBar = 1000;
    tempo.tick();
    test::render(graph, looper, 1);
    EXPECT_FLOAT_EQ(looper.getPosition(), 64.0f);  // 88200 frames in 2 s at 44100 Hz: one frame per sample
    // The bar line falls 10 samples into the block. Sample 9 continues at frame 64 + 9 = 73, and
    // sample 10 restarts at frame 0.
    tempo.next.samplesToNextBar = 10;
    tempo.tick();
    auto out = test::render(graph, looper, 1);
    EXPECT_NEAR(out[0][9], x[73], 1e-6f);
    EXPECT_EQ(out[0][10], x[0]);
    EXPECT_NEAR(out[0][11], x[1], 1e-6f);
    // Tempos that are no tempo fall back to the stored speed; a stopped transport is silent from 0.
    for (double bad : {0.0, -120.0, double(NAN), double(INFINITY)}) {
        tempo.next.tempo = bad;
        tempo.next.samplesToNextBar = 1000;
        tempo.tick();
        out = test::render(graph, looper, 1);
        for (float y : out[0]) ASSERT_TRUE(std::isfinite(y)) << bad;
    }
    tempo.next.tempo = 120.0;
    tempo.next.playing = false;
    tempo.tick();
    out = test::render(graph, looper, 1);
    EXPECT_EQ(out[0][kBlock - 1], 0.0f);
    EXPECT_EQ(looper.getPosition(), 0.0f);
    // The local tempo object is destroyed when the test ends, while the looper stays in the graph,
    // so the looper is told it is gone first.
    looper.sourceGone();
}

// A one-frame file gives silence at any speed. Gain 0 reads "-oo dB", and 3.1622777, the square
// root of 10, reads +10 dB.
TEST_F(PooledFiles, LooperOnAOneFrameFileIsSilentAndTheAmplitudeShowsDecibels) {
    const std::string name = pooled("one.wav", {0.5f});
    auto& looper = graph.add<AudioFileLooper>();
    choose(looper, AudioFileLooper::AudioFileParameter, name);
    for (float speed : {1.0f, -2.0f}) {
        test::setAndNotify(looper, AudioFileLooper::SpeedParameter, speed);
        const auto out = test::render(graph, looper, 2);
        for (float y : out[0]) ASSERT_EQ(y, 0.0f);
    }
    Parameter* amplitude = looper.getParameter(AudioFileLooper::AmplitudeParameter);
    amplitude->setFloat(0.0f);
    EXPECT_EQ(looper.getValueText(*amplitude), "-oo dB");
    amplitude->setFloat(3.1622777f);
    EXPECT_EQ(looper.getValueText(*amplitude), "+10.000 dB");
}

// ---------------------------------------------------------------------------------------------- sampler

struct SamplerRig {
    ProbeGizmol& source;
    CheapoSampler& sampler;
    // A probe with one MIDI output drives sampler input 0, and the master volume starts at 1.
    explicit SamplerRig(TestGraph& graph)
        : source(graph.add<ProbeGizmol>(counts())), sampler(graph.add<CheapoSampler>()) {
        graph.link(source, 0, sampler, 0);
        test::setAndNotify(sampler, CheapoSampler::MasterVolumeParameter, 1.0f);
    }
    // The events are emitted for one block only and cleared afterwards, so the next block does not
    // replay them.
    std::vector<std::vector<float>> block(TestGraph& graph, const MidiEventList& events = {}) {
        source.emit() = events;
        auto out = test::render(graph, sampler, 1);
        source.emit().clear();
        return out;
    }
    static ChannelCounts counts() {
        ChannelCounts c;
        c.midiOut = 1;
        return c;
    }
};

// Returns a copy of the event moved to the given sample offset within the block.
MidiEvent at(MidiEvent e, std::uint32_t offset) {
    e.sampleOffset = offset;
    return e;
}

// Each pitch class has its own output: C on 0, C# on 1, E on 4. Velocity scales by 1/127
// (0.007874016), so 127 gives 1.0 and 64 gives about 0.504. The 20-frame file plays on samples 30
// to 49 only.
TEST_F(PooledFiles, SamplerPlaysEachPitchClassAtItsVelocity) {
    const std::vector<float> c = ramp(200, 0.001f);
    const std::vector<float> cSharp(200, 0.5f);
    const std::vector<float> shortFile(20, 0.25f);
    SamplerRig rig(graph);
    choose(rig.sampler, 0, pooled("c.wav", c));
    choose(rig.sampler, 1, pooled("csharp.wav", cSharp));
    choose(rig.sampler, 4, pooled("short.wav", shortFile));
    auto out = rig.block(graph, {test::noteOn(60, 127, 10), test::noteOn(61, 64, 20), test::noteOn(62, 127, 0),
                                 test::noteOn(64, 100, 30)});
    for (int k = 0; k < kBlock; ++k) {
        ASSERT_NEAR(out[0][k], k < 10 ? 0.0f : c[k - 10], 1e-6f) << k;
        ASSERT_NEAR(out[1][k], k < 20 ? 0.0f : 0.5f * 64.0f * 0.007874016f, 1e-6f) << k;
        ASSERT_EQ(out[2][k], 0.0f) << "no file for D";
        ASSERT_NEAR(out[4][k], k >= 30 && k < 50 ? 0.25f * 100.0f * 0.007874016f : 0.0f, 1e-6f) << k;
        for (int other : {3, 5, 6, 7, 8, 9, 10, 11}) ASSERT_EQ(out[other][k], 0.0f);
    }
    // C an octave up restarts C; velocity 0 stops C#; a note-off of another octave stops C.
    out = rig.block(graph, {test::noteOn(72, 127, 5), test::noteOn(61, 0, 7), at(test::noteOff(48), 40)});
    for (int k = 0; k < kBlock; ++k) {
        // Before sample 5 the earlier C, started at offset 10 of the previous block, continues at
        // frame 64 - 10 + k. It restarts at 5 and stops at 40.
        const float expectedC = k < 5 ? c[64 - 10 + k] : (k < 40 ? c[k - 5] : 0.0f);
        ASSERT_NEAR(out[0][k], expectedC, 1e-6f) << k;
        ASSERT_EQ(out[1][k] != 0.0f, k < 7) << k;
    }
    // Controller 126 on any channel silences every class at its sample; master volume scales.
    test::setAndNotify(rig.sampler, CheapoSampler::MasterVolumeParameter, 0.5f);
    out = rig.block(graph, {test::noteOn(60, 127, 0), test::noteOn(61, 127, 0),
                            at(test::controller(126, 0, 9), 16)});
    for (int k = 0; k < kBlock; ++k) {
        // Master volume 0.5 halves C, and C# at velocity 127 gives 0.5 * 0.5 = 0.25. Both stop at
        // sample 16.
        ASSERT_NEAR(out[0][k], k < 16 ? 0.5f * c[k] : 0.0f, 1e-6f) << k;
        ASSERT_NEAR(out[1][k], k < 16 ? 0.25f : 0.0f, 1e-6f) << k;
    }
    Parameter* volume = rig.sampler.getParameter(CheapoSampler::MasterVolumeParameter);
    test::setAndNotify(rig.sampler, CheapoSampler::MasterVolumeParameter, 0.0f);
    EXPECT_EQ(rig.sampler.getValueText(*volume), "-oo dB");
}

// ---------------------------------------------------------------------------------------------- choices

TEST_F(PooledFiles, ChoicesFollowLoadsAndUnloadsIntoAnOpenEditor) {
    // Player and sampler choice lists start with the padded "None" entry and then list the pooled
    // short names in load order.
    const std::string first = pooled("first.wav", {0.1f, 0.2f});
    auto& player = graph.add<BasicAudioFilePlayer>();
    auto& sampler = graph.add<CheapoSampler>();
    auto editor = std::make_unique<RecordingEditor>();
    RecordingEditor* seen = editor.get();
    player.setGui(std::move(editor));
    EXPECT_EQ(player.getParameter(0)->getChoices(), (std::vector<std::string>{"        None", first}));
    const std::string second = pooled("second.wav", {0.3f});
    EXPECT_EQ(player.getParameter(0)->getChoices(), (std::vector<std::string>{"        None", first, second}));
    // The sampler has twelve choice parameters, ids 0 to 11, and each one gains the new file.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(sampler.getParameter(k)->getChoices().back(), second);
    EXPECT_TRUE(pool.unload(pathOf("first.wav")));
    EXPECT_EQ(player.getParameter(0)->getChoices(), (std::vector<std::string>{"        None", second}));
    EXPECT_EQ(sampler.getParameter(11)->getChoices(), (std::vector<std::string>{"        None", second}));
    // The editor is attached after the first load, so it records only the later append and the
    // removal.
    EXPECT_EQ(seen->calls, (std::vector<std::string>{"append 0 second.wav", "remove 0 first.wav"}));
}

TEST_F(PooledFiles, UseCountsFollowTheChoiceAndLetThePoolUnloadOnceTheModuleIsGone) {
    // Choosing only moves the use count to the last choice. The file a looper holds changes only
    // when a block is rendered.
    const std::string a = pooled("a.wav", ramp(10, 0.1f));
    const std::string b = pooled("b.wav", ramp(10, 0.1f));
    const std::string c = pooled("c.wav", ramp(10, 0.1f));
    auto& looper = graph.add<AudioFileLooper>();
    auto& sampler = graph.add<CheapoSampler>();
    choose(looper, 0, a);
    choose(looper, 0, b);
    choose(looper, 0, c);
    EXPECT_EQ(pool.useCount(pathOf("a.wav")), 0);
    EXPECT_EQ(pool.useCount(pathOf("b.wav")), 0);
    EXPECT_EQ(pool.useCount(pathOf("c.wav")), 1);
    test::render(graph, looper, 1);  // takes c
    choose(looper, 0, a);
    test::render(graph, looper, 1);  // takes a, posts the release of c
    EXPECT_EQ(pool.useCount(pathOf("c.wav")), 0);
    EXPECT_EQ(pool.useCount(pathOf("a.wav")), 1);
    // A file in use cannot be unloaded, and unload reports false.
    EXPECT_FALSE(pool.unload(pathOf("a.wav")));
    choose(looper, 0, PooledFileSlot::kNone);  // silent, still holds a
    EXPECT_EQ(pool.useCount(pathOf("a.wav")), 1);
    choose(sampler, 3, b);
    choose(sampler, 7, b);
    test::render(graph, sampler, 1);
    // Two sampler slots on the same file count as two uses.
    EXPECT_EQ(pool.useCount(pathOf("b.wav")), 2);
    graph.remove(looper);
    graph.remove(sampler);
    // With both modules removed, no use remains and every file unloads.
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) EXPECT_TRUE(pool.unload(pathOf(name))) << name;
}

// ---------------------------------------------------------------------------------------------- budget

TEST_F(PooledFiles, BlocksNeitherAllocateNorLock) {
    // Loads one 22050 Hz file for the player, the looper and all twelve sampler slots.
    const std::string name = pooled("rt.wav", ramp(3000, 0.0001f), 1, 22050);
    PlayerRig rig(graph);
    auto& looper = graph.add<AudioFileLooper>();
    SamplerRig samplerRig(graph);
    choose(rig.player, 0, name);
    choose(looper, 0, name);
    for (int k = 0; k < 12; ++k) choose(samplerRig.sampler, k, name);
    rig.source.hold(0, 1.0f);
    rig.source.hold(1, 1.0f);
    rig.source.hold(2, 100.5f);
    rig.source.hold(3, 1.0f);
    // These warm-up blocks run before the watch starts, so pending files are taken outside the
    // counted span.
    test::render(graph, rig.player, 1);
    test::render(graph, looper, 1);
    samplerRig.block(graph);
    // From here until the end of the test, the watch counts allocations and lock calls. Changing
    // the kind and rendering every kind must add none.
    test::RealtimeWatch watch;
    for (int round = 0; round < 3; ++round) {
        for (int kind = 0; kind <= 5; ++kind) {
            test::setAndNotify(rig.player, BasicAudioFilePlayer::InterpolationParameter, static_cast<float>(kind));
            test::setAndNotify(looper, AudioFileLooper::InterpolationParameter, static_cast<float>(kind));
            test::render(graph, rig.player, 1);
            test::render(graph, looper, 1);
        }
        MidiEventList notes;
        // Twelve notes from 60 to 71 at offsets 0, 3 and on up to 33, then a note-off for 62 at
        // offset 50.
        for (int n = 0; n < 12; ++n) notes.push_back(test::noteOn(60 + n, 100, static_cast<std::uint32_t>(n * 3)));
        notes.push_back(at(test::noteOff(62), 50));
        samplerRig.block(graph, notes);
    }
    EXPECT_EQ(watch.allocations(), 0u);
    EXPECT_EQ(watch.lockCalls(), 0u);
}

}  // namespace
}  // namespace sarnox
