// Fixtures of the polyphony adapter tests: a note-playing voice module, its factory, and a voice group.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/LinkDescription.h"
#include "engine/Parameter.h"
#include "engine/VirtualParameter.h"
#include "factory/Factory.h"
#include "factory/GizmolFactory.h"
#include "support/RecordingNotifier.h"

namespace sarnox::test {

/// A voice that plays the last note it was given.
///
/// MIDI input 0, sample input 0, sample outputs 0 (sound) and 1 (activity).
/// While it sounds, sound = note + level + sample input and activity = 1;
/// silent, both are 0. A note-on sounds until its note-off; from the note-off
/// block on it sounds for "Release blocks" more blocks (0: silent at once).
/// All notes off or all sound off silences it at once. Parameter 0 "Level"
/// (0..100), parameter 1 "Release blocks" (0..16, default 1).
class VoiceProbe : public Gizmol {
public:
    static constexpr const char* kType = "test.PolyphonyVoiceProbe";

    VoiceProbe() {
        setType(kType);
        namePrefix_ = "Voice probe";
        channelCounts_.midiIn = 1;
        channelCounts_.sampleIn = 1;
        channelCounts_.sampleOut = 2;
        addParameter(std::make_unique<Parameter>(this, 0, "Level", 0.0f, ParameterWidget::Slider, true, std::string(),
                                                 std::uint16_t{2}, 0.0f, 100.0f, 0.01f, ParameterCurve::Linear));
        addParameter(std::make_unique<Parameter>(this, 1, "Release blocks", 1.0f, ParameterWidget::Slider, true,
                                                 std::string(), std::uint16_t{0}, 0.0f, 16.0f, 1.0f,
                                                 ParameterCurve::Linear));
        seen_.reserve(kMidiListCapacity);
    }

    bool init() override {
        if (!allocateChannels()) return false;
        parameterChanged(-1);
        return true;
    }

    void parameterChanged(int id) override {
        Gizmol::parameterChanged(id);
        float value = 0.0f;
        // Parameters change on either thread: the values the block reads are atomics.
        if ((id == 0 || id == -1) && getParameter(0)->getFloat(value)) level_.store(value, std::memory_order_relaxed);
        if ((id == 1 || id == -1) && getParameter(1)->getFloat(value))
            releaseBlocks_.store(static_cast<int>(value), std::memory_order_relaxed);
    }

    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) override {
        seen_.clear();
        for (const MidiEvent& e : inputs[0]) {
            seen_.push_back(e);
            const int kind = e.status & 0xF0;
            if (kind == 0x90 && e.data2 > 0) {
                note_ = e.data1;
                gate_ = true;
            } else if ((kind == 0x80 || kind == 0x90) && e.data1 == note_ && gate_) {
                gate_ = false;
                releaseLeft_ = releaseBlocks_.load(std::memory_order_relaxed);
            } else if (kind == 0xB0 && (e.data1 == 120 || e.data1 == 123)) {
                gate_ = false;
                releaseLeft_ = 0;
            }
        }
    }

    void processSamples(float** inputs, float** outputs, int frames) override {
        ++blocks_;
        steadyInput_ = isSampleInputConstant(0);
        const bool sounding = gate_ || releaseLeft_ > 0;
        const float level = level_.load(std::memory_order_relaxed);
        for (int s = 0; s < frames; ++s) {
            outputs[0][s] = sounding ? static_cast<float>(note_) + level + inputs[0][s] : 0.0f;
            outputs[1][s] = sounding ? 1.0f : 0.0f;
        }
        if (!gate_ && releaseLeft_ > 0) --releaseLeft_;
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Blocks run so far.
    int blocks() const { return blocks_; }
    /// Whether the last block run was told its sample input holds one value.
    bool steadyInput() const { return steadyInput_; }
    /// The events of the last block run.
    const MidiEventList& seen() const { return seen_; }
    float level() const { return level_.load(std::memory_order_relaxed); }

private:
    int note_ = 0;
    bool gate_ = false;
    int releaseLeft_ = 0;
    std::atomic<int> releaseBlocks_{1};
    std::atomic<float> level_{0.0f};
    int blocks_ = 0;
    bool steadyInput_ = false;
    MidiEventList seen_;
};

/// Offers the voice probe to the program's Factory.
class VoiceProbeFactory : public GizmolFactory {
public:
    std::vector<CatalogRecord> catalog() override {
        return {CatalogRecord(VoiceProbe::kType, "Voice probe", "Tests\tVoice probe")};
    }
    std::unique_ptr<Gizmol> create(const std::string& typeId) override {
        if (typeId != VoiceProbe::kType) return nullptr;
        return std::make_unique<VoiceProbe>();
    }
    void release() override {}
};

/// Registers the voice probe's factory with Factory::instance() once.
inline void offerVoiceProbe() {
    static const bool registered = [] {
        {
            // The program's factories start out of the test's sight: the
            // plug-in factory's scan shows its progress and report.
            RecordingNotifier startup;
            Factory::instance();
        }
        Factory::instance().registerFactory(std::make_unique<VoiceProbeFactory>());
        return true;
    }();
    (void)registered;
}

/// A voice group: sample input 1 and MIDI input 1 feed one VoiceProbe, whose
/// sound and activity are the group's sample outputs 1 and 2; the probe's
/// level is exported as the group's parameter 0. With soundOutputs 0 the
/// group has only the activity output.
inline std::unique_ptr<GizmolGroup> makeVoiceGroup(std::uint32_t soundOutputs = 1) {
    offerVoiceProbe();
    auto group = std::make_unique<GizmolGroup>();
    group->setName("Voice");
    ChannelCounts counts;
    counts.sampleIn = 1;
    counts.midiIn = 1;
    counts.sampleOut = soundOutputs + 1;
    EXPECT_TRUE(group->setChannelCounts(counts));
    auto made = std::make_unique<VoiceProbe>();
    EXPECT_TRUE(made->init());
    Gizmol* probe = group->addChild(std::move(made));
    // Group inputs: sample 0 (id 0), MIDI 0 (id 1); probe inputs: sample (id 0), MIDI (id 1).
    EXPECT_TRUE(group->addLink(LinkDescription(group->getId(), 0, probe->getId(), 0)));
    EXPECT_TRUE(group->addLink(LinkDescription(group->getId(), 1, probe->getId(), 1)));
    if (soundOutputs > 0) EXPECT_TRUE(group->addLink(LinkDescription(probe->getId(), 0, group->getId(), 0)));
    EXPECT_TRUE(group->addLink(LinkDescription(probe->getId(), 1, group->getId(), soundOutputs)));
    EXPECT_TRUE(group->addVirtualParameter(std::make_unique<VirtualParameter>(group.get(), 0, probe->getParameter(0))));
    return group;
}

/// The voice probe inside a voice group.
inline VoiceProbe& probeOf(Gizmol& voice) {
    auto& group = dynamic_cast<GizmolGroup&>(voice);
    const std::vector<std::string> ids = group.getChildIds();
    EXPECT_EQ(ids.size(), 1u);
    return dynamic_cast<VoiceProbe&>(*group.getChild(ids.front()));
}

}  // namespace sarnox::test
