// Small helpers and modules for the group, connector and link-operation tests.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {

/// Makes a module, runs its init() and adds it to the group; returns it.
template <typename Module, typename... Args>
Module& place(GizmolGroup& group, Args&&... args) {
    auto module = std::make_unique<Module>(std::forward<Args>(args)...);
    EXPECT_TRUE(module->init());
    return static_cast<Module&>(*group.addChild(std::move(module)));
}

/// A nested group made with its parent and added to it.
inline GizmolGroup& placeGroup(GizmolGroup& parent) {
    return static_cast<GizmolGroup&>(*parent.addChild(std::make_unique<GizmolGroup>(&parent)));
}

/// The description of a link from producer's output to listener's input.
inline LinkDescription describe(const Gizmol& producer, std::uint16_t output, const Gizmol& listener,
                                std::uint16_t input) {
    return LinkDescription(producer.getId(), output, listener.getId(), input);
}

/// Nests groups `depth` deep from `top` down, each with one sample input and one sample output: a
/// group's input runs through the group nested in it (the innermost's: straight) into a probe of
/// gain(level), whose output is the group's. Returns the groups, top first; the probes, top first,
/// go into `probes` when given.
template <typename Gain>
std::vector<GizmolGroup*> nestGroupsWithProbes(GizmolGroup& top, int depth, Gain gain,
                                               std::vector<ProbeGizmol*>* probes = nullptr) {
    std::vector<GizmolGroup*> groups = {&top};
    for (int level = 0; level < depth; ++level) {
        GizmolGroup& group = *groups.back();
        EXPECT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
        ProbeGizmol& probe = place<ProbeGizmol>(group, sampleCounts(1, 1), gain(level));
        if (probes) probes->push_back(&probe);
        if (level + 1 < depth) {
            GizmolGroup& inner = placeGroup(group);
            EXPECT_TRUE(inner.setChannelCounts(sampleCounts(1, 1)));
            groups.push_back(&inner);
            EXPECT_TRUE(group.addLink(describe(group, 0, inner, 0)));
            EXPECT_TRUE(group.addLink(describe(inner, 0, probe, 0)));
        } else {
            EXPECT_TRUE(group.addLink(describe(group, 0, probe, 0)));
        }
        EXPECT_TRUE(group.addLink(describe(probe, 0, group, 0)));
    }
    return groups;
}

/// A probe that can follow a tempo source (capability FollowsTempo).
class Follower : public ProbeGizmol {
public:
    explicit Follower(const ChannelCounts& counts = ChannelCounts()) : ProbeGizmol(counts) {
        capabilities_ |= GizmolCapability::FollowsTempo;
    }
};

/// A probe with one real parameter (id 3, a slider) that a group can export.
class Knob : public ProbeGizmol {
public:
    explicit Knob(const ChannelCounts& counts = ChannelCounts()) : ProbeGizmol(counts) {
        knob_ = addParameter(std::make_unique<Parameter>(this, 3, "Level", 0.5f, ParameterWidget::Slider, true,
                                                         std::string("dB"), 2, 0.0f, 1.0f, 0.01f,
                                                         ParameterCurve::Linear));
    }
    Parameter* knob() const { return knob_; }

private:
    Parameter* knob_ = nullptr;
};

/// Counts of a module with one channel of each kind on each side.
inline ChannelCounts oneOfEach() {
    ChannelCounts counts;
    counts.sampleIn = counts.sampleOut = 1;
    counts.midiIn = counts.midiOut = 1;
    counts.frequencyIn = counts.frequencyOut = 1;
    counts.magnitudeIn = counts.magnitudeOut = 1;
    return counts;
}

}  // namespace sarnox::test
