// Tests of the offline benchmark's pieces: the reference layout written and read back, the sink's links, a short run.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "BenchEnvironment.h"
#include "OfflineRun.h"
#include "OfflineSink.h"
#include "ReferenceLayout.h"
#include "SinkPulls.h"
#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/StaticDSP.h"
#include "factory/XMLSerializer.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

using bench::OfflineSink;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// The child of the root group with that name.
Gizmol* childNamed(const GizmolGroup& root, const std::string& name) {
    for (const std::string& id : root.getChildIds())
        if (root.getChild(id)->getName() == name) return root.getChild(id);
    return nullptr;
}

class OfflineBenchTest : public ::testing::Test {
protected:
    OfflineBenchTest() {
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        environment = std::make_unique<bench::BenchEnvironment>(44100, 256);
    }

    /// A new sink placed in the root group.
    OfflineSink& placeSink(GizmolGroup& root) {
        auto sink = std::make_unique<OfflineSink>();
        EXPECT_TRUE(sink->init());
        return *static_cast<OfflineSink*>(root.addChild(std::move(sink)));
    }

    test::TempDir folder;
    std::unique_ptr<bench::BenchEnvironment> environment;
};

TEST_F(OfflineBenchTest, ReferenceLayoutWrittenAndReadBackPlaysEveryVoiceThroughTheSink) {
    const std::string path = folder.file("reference.gizmol");
    bench::writeReferenceLayout(2, path);

    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> layout = reader.load(path);
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    EXPECT_EQ(bench::countProcessingModules(root), static_cast<std::size_t>(bench::referenceModuleCount(2)));
    EXPECT_EQ(root.getLinks().size(), 12u);
    // What was read is written again byte for byte.
    EXPECT_EQ(XMLSerializer(0, true).layoutText(*layout), readFile(path));

    OfflineSink& sink = placeSink(root);
    std::string problem;
    ASSERT_TRUE(bench::connectSink(root, sink, {}, reader.idRemap(), problem)) << problem;
    EXPECT_EQ(sink.getInputLinkCount(0), 2);
    EXPECT_EQ(sink.getInputLinkCount(1), 2);
    Gizmol* second = childNamed(root, "Output 2");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(root.hasLink(LinkDescription(second->getId(), 1, sink.getId(), 1)));
    // The sink does not count among the modules the time is divided by.
    EXPECT_EQ(bench::countProcessingModules(root), static_cast<std::size_t>(bench::referenceModuleCount(2)));

    const bench::OfflineRunResult result = bench::runOffline(sink, bench::countProcessingModules(root), 0.25);
    EXPECT_EQ(result.blocks, 44);  // ceil(0.25 s * 44100 / 256)
    EXPECT_EQ(result.skippedBlocks, 0);
    EXPECT_EQ(sink.blocksPulled(), 44);
    EXPECT_TRUE(result.outputFinite);
    // Two sines of amplitude 1/2 a hertz apart, hardly lowered by the low-pass,
    // still nearly in phase: the sum's RMS lies a little under 1/sqrt(2).
    EXPECT_GT(result.outputRms, 0.5);
    EXPECT_LT(result.outputRms, 0.75);
    EXPECT_EQ(sink.output(OfflineSink::Side::Left), sink.output(OfflineSink::Side::Right));
}

TEST_F(OfflineBenchTest, WhatTheSinkKeptIsWrittenAsAFloatWaveFile) {
    const std::string path = folder.file("reference.gizmol");
    bench::writeReferenceLayout(2, path);
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> layout = reader.load(path);
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    OfflineSink& sink = placeSink(root);
    std::string problem;
    ASSERT_TRUE(bench::connectSink(root, sink, {}, reader.idRemap(), problem)) << problem;

    struct Case {
        std::size_t keep;
        std::size_t frames;  // in the file
    };
    // The whole run of 44 blocks, and fewer frames than one block.
    for (const Case& c : {Case{44 * 256, 44 * 256}, Case{100, 100}}) {
        SCOPED_TRACE(c.keep);
        sink.keepFrames(c.keep);
        const double energyBefore = sink.energy();
        bench::runOffline(sink, bench::countProcessingModules(root), 0.25);
        const std::string sound = folder.file("kept.wav");
        ASSERT_TRUE(bench::writeKeptOutput(sink, sound, problem)) << problem;

        SF_INFO info{};
        SNDFILE* file = sf_open(sound.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 44100);
        ASSERT_EQ(info.frames, static_cast<sf_count_t>(c.frames));
        std::vector<float> samples(2 * c.frames);
        EXPECT_EQ(sf_readf_float(file, samples.data(), info.frames), info.frames);
        sf_close(file);
        EXPECT_EQ(samples, sink.keptSamples());
        if (c.frames == 44 * 256) {
            // Every sample the sink played, in order: its energy, and the last block on both sides.
            double energy = 0.0;
            for (float x : samples) energy += double(x) * x;
            EXPECT_NEAR(energy, sink.energy() - energyBefore, 1e-9 * energy);
            for (std::size_t i = 0; i < 256; ++i) {
                EXPECT_EQ(samples[2 * (43 * 256 + i)], sink.output(OfflineSink::Side::Left)[i]);
                EXPECT_EQ(samples[2 * (43 * 256 + i) + 1], sink.output(OfflineSink::Side::Right)[i]);
            }
        }
    }

    // A folder that is not there: refused with the reason, nothing left behind.
    const std::string nowhere = folder.file("missing/kept.wav");
    EXPECT_FALSE(bench::writeKeptOutput(sink, nowhere, problem));
    EXPECT_NE(problem.find(nowhere + ".part"), std::string::npos) << problem;
    EXPECT_FALSE(std::ifstream(nowhere + ".part").good());
}

TEST_F(OfflineBenchTest, GroupedReferenceLayoutReadBackSoundsAsTheFlatOne) {
    const std::string path = folder.file("grouped.gizmol");
    bench::writeGroupedReferenceLayout(2, path);

    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> grouped = reader.load(path);
    ASSERT_NE(grouped, nullptr);
    GizmolGroup& root = *grouped->getRootGroup();
    EXPECT_EQ(bench::countProcessingModules(root), static_cast<std::size_t>(bench::groupedReferenceModuleCount(2)));
    EXPECT_EQ(root.getLinks().size(), 4u);  // the two shared constants into each group
    auto* voice = dynamic_cast<GizmolGroup*>(childNamed(root, "Output 2"));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getLinks().size(), 8u);  // four of the voice, two in, two out
    EXPECT_EQ(XMLSerializer(0, true).layoutText(*grouped), readFile(path));

    // The sink plays the groups as it plays the flat layout's gains.
    OfflineSink& sink = placeSink(root);
    std::string problem;
    ASSERT_TRUE(bench::connectSink(root, sink, {}, reader.idRemap(), problem)) << problem;
    EXPECT_EQ(sink.getInputLinkCount(0), 2);
    EXPECT_EQ(sink.getInputLinkCount(1), 2);
    const bench::OfflineRunResult result = bench::runOffline(sink, bench::countProcessingModules(root), 0.25);
    EXPECT_EQ(result.blocks, 44);

    std::unique_ptr<BoardLayout> flat = bench::makeReferenceLayout(2);
    OfflineSink& flatSink = placeSink(*flat->getRootGroup());
    ASSERT_TRUE(bench::connectSink(*flat->getRootGroup(), flatSink, {}, {}, problem)) << problem;
    bench::runOffline(flatSink, bench::countProcessingModules(*flat->getRootGroup()), 0.25);

    // Within float rounding: the grouped voices read their controls through the group's inputs.
    for (OfflineSink::Side side : {OfflineSink::Side::Left, OfflineSink::Side::Right}) {
        const std::vector<float>& heard = sink.output(side);
        const std::vector<float>& expected = flatSink.output(side);
        ASSERT_EQ(heard.size(), expected.size());
        ASSERT_FALSE(heard.empty());
        float largest = 0.0f;
        float peak = 0.0f;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            largest = std::max(largest, std::fabs(heard[i] - expected[i]));
            peak = std::max(peak, std::fabs(expected[i]));
        }
        EXPECT_LT(largest, 1e-5f);
        // The controls reach the voices' kernels as steady as in the flat layout: within 1e-6 of the peak.
        EXPECT_LE(largest, 1e-6f * peak);
    }
    // Inside a voice, the cutoff and amplitude that come through the group's inputs hold for the block.
    int steadyControls = 0;
    for (const std::string& id : voice->getChildIds()) {
        const Gizmol& inside = *voice->getChild(id);
        // The oscillator's amplitude and the filter's cutoff: input 1 of each.
        if (inside.getType() != "com.sarnox.BasicFilter" && inside.getType() != "com.sarnox.Oscillator") continue;
        EXPECT_TRUE(inside.isSampleInputConstant(1)) << inside.getType();
        ++steadyControls;
    }
    EXPECT_EQ(steadyControls, 2);
}

TEST_F(OfflineBenchTest, ChosenOutputsAreFoundByIdOrNameAndBadChoicesLinkNothing) {
    std::unique_ptr<BoardLayout> layout = bench::makeReferenceLayout(2);
    GizmolGroup& root = *layout->getRootGroup();
    OfflineSink& sink = placeSink(root);
    Gizmol* first = childNamed(root, "Output 1");
    Gizmol* second = childNamed(root, "Output 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string problem;

    // Nothing there, or no such sample output: refused before anything is linked.
    struct Refusal {
        std::string pull;
        std::string message;
    };
    for (const Refusal& refusal : {Refusal{"Nope", "no module with the id or name \"Nope\""},
                                   Refusal{"Output 1:0:7", "has no sample output 7"}}) {
        bench::SinkPull pull;
        ASSERT_TRUE(bench::parseSinkPull(refusal.pull, pull));
        EXPECT_FALSE(bench::connectSink(root, sink, {bench::SinkPull{"Output 2"}, pull}, {}, problem));
        EXPECT_NE(problem.find(refusal.message), std::string::npos) << problem;
        EXPECT_TRUE(sink.getInputLinks().empty());
    }

    // By name with the sides crossed, and by an id the reader changed.
    bench::SinkPull crossed;
    ASSERT_TRUE(bench::parseSinkPull("Output 2:1:0", crossed));
    ASSERT_TRUE(bench::connectSink(root, sink, {crossed, bench::SinkPull{"UID_in_file"}},
                                   {{"UID_in_file", first->getId()}}, problem))
        << problem;
    EXPECT_TRUE(root.hasLink(LinkDescription(second->getId(), 1, sink.getId(), 0)));
    EXPECT_TRUE(root.hasLink(LinkDescription(second->getId(), 0, sink.getId(), 1)));
    EXPECT_TRUE(root.hasLink(LinkDescription(first->getId(), 0, sink.getId(), 0)));
    EXPECT_TRUE(root.hasLink(LinkDescription(first->getId(), 1, sink.getId(), 1)));
    EXPECT_EQ(sink.getInputLinks().size(), 4u);
}

TEST_F(OfflineBenchTest, WithoutChoiceALayoutWithoutOutputModulesIsRefused) {
    std::unique_ptr<BoardLayout> layout = bench::makeReferenceLayout(1);
    GizmolGroup& root = *layout->getRootGroup();
    childNamed(root, "Output 1")->setName("Outputs 1");  // not "Output" nor "Output <...>"
    OfflineSink& sink = placeSink(root);
    std::string problem;
    EXPECT_FALSE(bench::connectSink(root, sink, {}, {}, problem));
    EXPECT_NE(problem.find("--pull"), std::string::npos) << problem;
    EXPECT_TRUE(sink.getInputLinks().empty());
}

TEST_F(OfflineBenchTest, APolyphonyAdapterIsReadAndWrittenWithItsVoicesAndSettings) {
    // A program that only reads layouts: nothing here names the adapter.
    const std::string path = folder.file("voices.gizmol");
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
               "<BoardLayout>\n<GizmolGroup id=\"UID_R\">\n"
               "<PolyphonyAdapter id=\"UID_P\" displayName=\"Voices\" polyphony=\"3\" noteProtection=\"0\" "
               "stealingPriority=\"3\" retrigger=\"true\">\n"
               "<GizmolGroup id=\"UID_V\" displayName=\"Voices\">\n"
               "<Channel index=\"0\" name=\"Midi Input Channel 1\" direction=\"input\" type=\"midi\"/>\n"
               "<Channel index=\"0\" name=\"Sound\" direction=\"output\" type=\"samples\"/>\n"
               "<Channel index=\"1\" name=\"Activity\" direction=\"output\" type=\"samples\"/>\n"
               "</GizmolGroup>\n</PolyphonyAdapter>\n</GizmolGroup>\n</BoardLayout>\n";
    }
    std::unique_ptr<BoardLayout> layout = XMLSerializer(0, false).load(path);
    ASSERT_NE(layout, nullptr);
    const std::string written = XMLSerializer(0, true).layoutText(*layout);
    EXPECT_NE(written.find("<PolyphonyAdapter id=\"UID_P\" displayName=\"Voices\" polyphony=\"3\" "
                           "noteProtection=\"0\" stealingPriority=\"3\" retrigger=\"true\""),
              std::string::npos)
        << written;

    // Read back, it is written again byte for byte.
    layout.reset();
    const std::string again = folder.file("again.gizmol");
    std::ofstream(again, std::ios::binary) << written;
    std::unique_ptr<BoardLayout> reread = XMLSerializer(0, false).load(again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(XMLSerializer(0, true).layoutText(*reread), written);
}

TEST(SinkPullTest, ChannelsAreReadFromTheEndOfTheText) {
    struct Case {
        std::string text;
        bool accepted;
        std::string module;
        int left;
        int right;
    };
    const std::vector<Case> cases = {
        {"UID_5", true, "UID_5", -1, -1},
        {"Gain_0:1", true, "Gain_0", 1, 1},
        {"Mix:0:1", true, "Mix", 0, 1},
        {"a:b:0:1", true, "a:b", 0, 1},
        {"a:1:2:3", true, "a:1", 2, 3},
        {"Name:x", true, "Name:x", -1, -1},
        {"Name:", true, "Name:", -1, -1},
        {"Osc:65535", true, "Osc", 65535, 65535},
        {"Osc:65536", false, "", 0, 0},
        {":0", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        bench::SinkPull pull;
        ASSERT_EQ(bench::parseSinkPull(c.text, pull), c.accepted) << c.text;
        if (!c.accepted) continue;
        EXPECT_EQ(pull.module, c.module) << c.text;
        EXPECT_EQ(pull.leftChannel, c.left) << c.text;
        EXPECT_EQ(pull.rightChannel, c.right) << c.text;
    }
}

}  // namespace
}  // namespace sarnox
