// Compiling a block schedule: an iterative depth-first walk over input links that records the finishing order.
#include "engine/BlockSchedule.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/Gizmol.h"

namespace sarnox {

std::unique_ptr<BlockSchedule> BlockSchedule::compile(const Gizmol& root, std::uint64_t graphVersion) {
    enum class Mark : std::uint8_t { InProgress, Done };
    std::unordered_map<const Gizmol*, Mark> marks;
    std::unordered_map<const Gizmol*, std::size_t> enteredAt;  // steps recorded when the module was entered
    std::vector<std::pair<std::size_t, Gizmol*>> begins;          // (position, module) of each begin step
    std::vector<Step> runs;

    struct Frame {
        Gizmol* module;
        std::size_t nextLink;
    };
    std::vector<Frame> stack;

    // Enters a producer reached through a link; false when the schedule cannot be had.
    auto reach = [&](Gizmol* producer) -> bool {
        if (!producer) return true;
        if (producer == &root) return false;
        auto found = marks.find(producer);
        if (found != marks.end()) {
            // Still pulling: a feedback link. The producer is marked as pulling from its entry on.
            if (found->second == Mark::InProgress && enteredAt.count(producer)) {
                begins.emplace_back(enteredAt[producer], producer);
                enteredAt.erase(producer);  // one begin step is enough
            }
            return true;
        }
        // An inactive producer answers nothing and pulls nothing: no step.
        if (!producer->isActive()) {
            marks[producer] = Mark::Done;
            return true;
        }
        marks[producer] = Mark::InProgress;
        enteredAt[producer] = runs.size();
        stack.push_back({producer, 0});
        return true;
    };

    // The root's links by channel: a sink pulls its channels in that order.
    std::vector<const InputLink*> rootLinks;
    for (const InputLink& link : root.getInputLinks()) rootLinks.push_back(&link);
    std::stable_sort(rootLinks.begin(), rootLinks.end(), [](const InputLink* a, const InputLink* b) {
        return a->listenerChannelId < b->listenerChannelId;
    });

    for (const InputLink* rootLink : rootLinks) {
        if (!reach(rootLink->producer)) return nullptr;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const std::vector<InputLink>& links = frame.module->getInputLinks();
            if (frame.nextLink < links.size()) {
                Gizmol* producer = links[frame.nextLink++].producer;
                if (!reach(producer)) return nullptr;  // frame may dangle after a push: not used below
                continue;
            }
            Gizmol* done = frame.module;
            stack.pop_back();
            marks[done] = Mark::Done;
            enteredAt.erase(done);
            runs.push_back({done, false});
        }
    }

    auto schedule = std::make_unique<BlockSchedule>();
    schedule->graphVersion_ = graphVersion;
    schedule->steps_.reserve(runs.size() + begins.size());
    std::stable_sort(begins.begin(), begins.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t nextBegin = 0;
    for (std::size_t i = 0; i <= runs.size(); ++i) {
        while (nextBegin < begins.size() && begins[nextBegin].first == i)
            schedule->steps_.push_back({begins[nextBegin++].second, true});
        if (i < runs.size()) schedule->steps_.push_back(runs[i]);
    }
    if (begins.empty()) schedule->orderByLevel();
    if (begins.empty()) schedule->resolveRootRows(root);
    return schedule;
}

void BlockSchedule::resolveRootRows(const Gizmol& root) {
    std::unordered_set<const Gizmol*> scheduled;
    scheduled.reserve(steps_.size());
    for (const Step& step : steps_) scheduled.insert(step.module);
    const std::vector<ChannelInfo>& inputs = root.getInputChannels();
    rootRows_.assign(inputs.size(), {});
    rootRowsKnown_.assign(inputs.size(), false);
    for (std::size_t c = 0; c < inputs.size(); ++c) rootRowsKnown_[c] = inputs[c].type == ChannelType::Samples;
    for (const InputLink& link : root.getInputLinks()) {
        const std::uint16_t c = link.listenerChannelId;
        if (!link.producer || c >= inputs.size() || !rootRowsKnown_[c]) continue;
        // An inactive producer answers nothing: the pull adds nothing for it.
        if (!link.producer->isActive()) continue;
        const std::vector<ChannelInfo>& outputs = link.producer->getOutputChannels();
        if (!scheduled.count(link.producer) || link.producerChannelId >= outputs.size() ||
            link.producer->handsOutMovingRows()) {
            rootRowsKnown_[c] = false;
            continue;
        }
        const ChannelInfo& output = outputs[link.producerChannelId];
        // What is not a sample output hands out no row: the pull adds nothing for it either.
        if (output.type != ChannelType::Samples) continue;
        rootRows_[c].push_back(link.producer->getSampleOutputs()[output.index]);
    }
}

void BlockSchedule::orderByLevel() {
    for (const Step& step : steps_)
        if (step.begin || !step.module->runsInAnyOrder()) return;
    // Producers come before their listeners in steps_: one pass gives the levels.
    std::unordered_map<const Gizmol*, int> levels;
    levels.reserve(steps_.size());
    std::vector<std::pair<int, std::size_t>> order;  // (level, position in steps_)
    order.reserve(steps_.size());
    int sharedLevel = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Gizmol* module = steps_[i].module;
        int level = 0;
        for (const InputLink& link : module->getInputLinks()) {
            auto found = levels.find(link.producer);
            if (found != levels.end()) level = std::max(level, found->second + 1);
        }
        if (module->drawsFromSharedState()) {
            level = std::max(level, sharedLevel);
            sharedLevel = level;
        }
        levels[module] = level;
        order.emplace_back(level, i);
    }
    // Level by level within windows of the pull order, so that what one module writes is
    // still near in the cache when its listeners read it, however large the layout.
    for (std::size_t start = 0; start < order.size(); start += levelWindow) {
        const std::size_t end = std::min(order.size(), start + levelWindow);
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                         order.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    walk_.reserve(steps_.size());
    for (const auto& entry : order) walk_.push_back(steps_[entry.second]);
    for (Step& step : walk_) resolveInputs(step, levels);
    // Groups: neighbours of one level and one side-by-side kind.
    for (std::size_t i = 0; i < walk_.size();) {
        const void* kind = walk_[i].module->sideBySideKind();
        std::size_t end = i + 1;
        while (kind && end < walk_.size() && end - i < static_cast<std::size_t>(maxSideBySide) &&
               levels[walk_[end].module] == levels[walk_[i].module] && walk_[end].module->sideBySideKind() == kind)
            ++end;
        if (end - i > 1) walk_[i].sideBySide = static_cast<std::uint16_t>(end - i);
        i = end;
    }
}

template <typename Levels>
void BlockSchedule::resolveInputs(Step& step, const Levels& levels) {
    Gizmol* module = step.module;
    const std::vector<ChannelInfo>& inputs = module->getInputChannels();
    std::uint32_t sampleInputs = 0;
    for (const ChannelInfo& input : inputs) sampleInputs += input.type == ChannelType::Samples ? 1u : 0u;
    const std::size_t first = resolved_.size();
    for (const InputLink& link : module->getInputLinks()) {
        if (!link.producer || link.listenerChannelId >= inputs.size()) continue;  // the pull skips these too
        const ChannelInfo& input = inputs[link.listenerChannelId];
        const std::vector<ChannelInfo>& outputs = link.producer->getOutputChannels();
        const bool single = input.type == ChannelType::Samples && input.linkCount == 1 && input.index < sampleInputs;
        const bool fromWalk = levels.count(link.producer) != 0 && link.producerChannelId < outputs.size() &&
                              outputs[link.producerChannelId].type == ChannelType::Samples &&
                              !link.producer->handsOutMovingRows();
        if (!single || !fromWalk || resolved_.size() - first >= 0xFFFFu) {
            resolved_.resize(first);
            return;
        }
        ResolvedInput resolved;
        resolved.input = input.index;
        resolved.row = link.producer->getSampleOutputs()[outputs[link.producerChannelId].index];
        resolved.channelId = link.producerChannelId;
        if (link.producer->steadinessVaries())
            resolved.askSteady = link.producer;
        else
            resolved.steady = link.producer->isSampleOutputConstant(link.producerChannelId);
        resolved_.push_back(resolved);
    }
    step.resolved = true;
    step.firstResolved = static_cast<std::uint32_t>(first);
    step.resolvedCount = static_cast<std::uint16_t>(resolved_.size() - first);
}

}  // namespace sarnox
