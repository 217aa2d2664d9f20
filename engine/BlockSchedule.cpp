// Compiling a block schedule: an iterative depth-first walk over input links that records the finishing order.
//
// Implementation notes. Groups are seen through at compile time only: the walk
// enters a group it may see through as if the group's input links and then its
// output connector's links were the links of one module, and records no step
// for it; its input connector is a leaf, since the group's inputs were reached
// first. A link that reads such a group or input connector is followed to the
// module that really produces the row (SeeThrough::follow). When a listener
// cannot take its rows that way, the compile starts again with that group left
// a step of its own; a feedback loop starts it again seeing through no group.
// Each try refuses one more group, so the compile ends.
#include "engine/BlockSchedule.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "engine/DeviceModule.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "engine/SharedZeroRow.h"

namespace sarnox {

struct BlockSchedule::SeeThrough {
    /// Where a sample link reads once groups are seen through.
    struct Source {
        Gizmol* module = nullptr;  // the producer whose row is read (null: silence or failure)
        std::uint16_t channelId = 0;
        bool silent = false;                  // a group input or output that nothing feeds
        bool failed = false;                  // a group channel fed by two or more links
        const GizmolGroup* through = nullptr;  // the first group seen through on the way, if any
    };

    bool allowed = true;
    std::unordered_set<const GizmolGroup*> refused;
    std::unordered_set<const Gizmol*> groups;  // seen through by this compile

    /// The group a compile may see through, or null.
    GizmolGroup* candidate(Gizmol* module) const {
        if (!allowed) return nullptr;
        auto* group = dynamic_cast<GizmolGroup*>(module);
        if (!group || refused.count(group) || group->getProcessingMode() != ProcessingMode::Process) return nullptr;
        const ChannelCounts& counts = group->getChannelCounts();
        if (counts.midiIn || counts.midiOut || counts.magnitudeIn || counts.magnitudeOut || counts.frequencyIn ||
            counts.frequencyOut)
            return nullptr;
        const GroupConnector* output = group->getOutputConnector();
        if (!output || !output->isActive()) return nullptr;
        if (counts.sampleIn > 0 && !group->getInputConnector()) return nullptr;
        // Channels that match the counts (not the case after a failed rebuild).
        if (group->getInputChannels().size() != counts.sampleIn ||
            output->getInputChannels().size() != counts.sampleOut)
            return nullptr;
        for (const ChannelInfo& input : group->getInputChannels())
            if (input.linkCount > 1) return nullptr;
        for (const ChannelInfo& input : output->getInputChannels())
            if (input.linkCount > 1) return nullptr;
        return group;
    }

    /// True for a group seen through and for its input connector.
    bool seenThrough(const Gizmol* module) const {
        if (groups.empty()) return false;
        if (groups.count(module)) return true;
        const auto* connector = dynamic_cast<const GroupConnector*>(module);
        return connector && connector->getKind() == GroupConnector::Kind::Input && groups.count(&connector->getGroup());
    }

    /// Follows output channelId of producer through the groups seen through.
    Source follow(Gizmol* producer, std::uint16_t channelId) const {
        Source source;
        // Each hop leaves a group or enters one: the depth of nesting bounds the hops.
        while (producer) {
            const std::vector<InputLink>* links = nullptr;
            const GizmolGroup* group = nullptr;
            if (!groups.empty() && groups.count(producer)) {
                group = static_cast<const GizmolGroup*>(static_cast<const Gizmol*>(producer));
                links = &group->getOutputConnector()->getInputLinks();
            } else if (const auto* connector = dynamic_cast<const GroupConnector*>(producer);
                       connector && connector->getKind() == GroupConnector::Kind::Input &&
                       groups.count(&connector->getGroup())) {
                group = &connector->getGroup();
                links = &group->getInputLinks();
            } else {
                source.module = producer;
                source.channelId = channelId;
                return source;
            }
            if (!source.through) source.through = group;
            const InputLink* feed = nullptr;
            for (const InputLink& link : *links) {
                if (!link.producer || link.listenerChannelId != channelId) continue;
                if (feed) {
                    source.failed = true;
                    return source;
                }
                feed = &link;
            }
            if (!feed) {
                source.silent = true;
                return source;
            }
            producer = feed->producer;
            channelId = feed->producerChannelId;
        }
        source.failed = true;
        return source;
    }
};

namespace {

// Whether a producer's handed-out rows may be filled when they are asked for, not in its block:
// a device copies what it captured then.
bool fillsRowsWhenAsked(const Gizmol& producer) { return dynamic_cast<const DeviceModule*>(&producer) != nullptr; }

// Whether the row a link reads can be taken from the producer at compile time: a sample output
// of a module the walk runs, handed out as its own row and filled by its block, not when asked.
bool rowIsKept(const Gizmol& producer, std::uint16_t channelId, const std::unordered_set<const Gizmol*>& scheduled) {
    const std::vector<ChannelInfo>& outputs = producer.getOutputChannels();
    return scheduled.count(&producer) != 0 && channelId < outputs.size() &&
           outputs[channelId].type == ChannelType::Samples && !producer.handsOutMovingRows() &&
           !fillsRowsWhenAsked(producer);
}

}  // namespace

std::unique_ptr<BlockSchedule> BlockSchedule::compile(const Gizmol& root, std::uint64_t graphVersion) {
    SeeThrough seeThrough;
    for (;;) {
        const GizmolGroup* blame = nullptr;
        bool noneSeenThrough = false;
        std::unique_ptr<BlockSchedule> schedule = compileOnce(root, graphVersion, seeThrough, blame, noneSeenThrough);
        if (blame) {
            seeThrough.refused.insert(blame);
        } else if (noneSeenThrough) {
            seeThrough.allowed = false;
        } else {
            if (schedule) schedule->pack();
            return schedule;
        }
    }
}

void BlockSchedule::FreePacked::operator()(unsigned char* memory) const {
    ::operator delete(memory, std::align_val_t(64));
}

void BlockSchedule::pack() {
    const std::vector<Step>& steps = walk();
    // In the order a walk reads them; each part starts on 16 bytes.
    const auto rounded = [](std::size_t bytes) { return (bytes + 15) & ~static_cast<std::size_t>(15); };
    const std::size_t stepBytes = rounded(steps.size() * sizeof(Step));
    const std::size_t heldBytes = rounded(heldCount_ * sizeof(HeldRecord));
    const std::size_t producerBytes = rounded(heldProducers_.size() * sizeof(HeldProducer));
    const std::size_t resolvedBytes = rounded(resolved_.size() * sizeof(ResolvedInput));
    const std::size_t answerBytes = rounded(answerCount_ * sizeof(SteadyAnswer));
    const std::size_t rowBytes = rounded(rootSampleRows_.size() * sizeof(const float*));
    const std::size_t total = stepBytes + heldBytes + producerBytes + resolvedBytes + answerBytes + rowBytes;
    packed_ = Packed();
    packedMemory_.reset();
    if (total == 0) return;
    packedMemory_.reset(static_cast<unsigned char*>(::operator new(total, std::align_val_t(64))));
    unsigned char* at = packedMemory_.get();
    const auto place = [&at](std::size_t bytes) {
        unsigned char* part = at;
        at += bytes;
        return part;
    };
    Step* packedSteps = reinterpret_cast<Step*>(place(stepBytes));
    for (std::size_t k = 0; k < steps.size(); ++k) new (packedSteps + k) Step(steps[k]);
    packed_.steps = packedSteps;
    packed_.stepCount = steps.size();
    HeldRecord* held = reinterpret_cast<HeldRecord*>(place(heldBytes));
    for (std::size_t k = 0; k < heldCount_; ++k) new (held + k) HeldRecord();
    packed_.held = heldCount_ > 0 ? held : nullptr;
    HeldProducer* producers = reinterpret_cast<HeldProducer*>(place(producerBytes));
    for (std::size_t k = 0; k < heldProducers_.size(); ++k) new (producers + k) HeldProducer(heldProducers_[k]);
    packed_.producers = producers;
    ResolvedInput* resolved = reinterpret_cast<ResolvedInput*>(place(resolvedBytes));
    for (std::size_t k = 0; k < resolved_.size(); ++k) new (resolved + k) ResolvedInput(resolved_[k]);
    packed_.resolved = resolved;
    SteadyAnswer* answers = reinterpret_cast<SteadyAnswer*>(place(answerBytes));
    for (std::size_t k = 0; k < answerCount_; ++k) new (answers + k) SteadyAnswer();
    packed_.answers = answers;
    const float** rows = reinterpret_cast<const float**>(place(rowBytes));
    for (std::size_t k = 0; k < rootSampleRows_.size(); ++k) rows[k] = rootSampleRows_[k];
    packed_.rootRows = rows;
    packed_.rootRowCount = rootSampleRows_.size();
}

std::unique_ptr<BlockSchedule> BlockSchedule::compileOnce(const Gizmol& root, std::uint64_t graphVersion,
                                                          SeeThrough& seeThrough, const GizmolGroup*& blame,
                                                          bool& noneSeenThrough) {
    seeThrough.groups.clear();
    enum class Mark : std::uint8_t { InProgress, Done };
    std::unordered_map<const Gizmol*, Mark> marks;
    std::unordered_map<const Gizmol*, std::size_t> enteredAt;  // steps recorded when the module was entered
    std::vector<std::pair<std::size_t, Gizmol*>> begins;          // (position, module) of each begin step
    std::vector<Step> runs;
    std::vector<GizmolGroup*> flatGroups;

    // A module being entered: its links, and for a group seen through its output connector's after them.
    struct Frame {
        Gizmol* module;
        const std::vector<InputLink>* links;
        const std::vector<InputLink>* then;
        std::size_t nextLink;
        bool seenThrough;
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
        // The input connector of a group seen through: the group's inputs were reached before it.
        if (seeThrough.seenThrough(producer)) {
            marks[producer] = Mark::Done;
            return true;
        }
        marks[producer] = Mark::InProgress;
        enteredAt[producer] = runs.size();
        if (GizmolGroup* group = seeThrough.candidate(producer)) {
            seeThrough.groups.insert(group);
            flatGroups.push_back(group);
            stack.push_back({producer, &group->getInputLinks(), &group->getOutputConnector()->getInputLinks(), 0, true});
        } else {
            stack.push_back({producer, &producer->getInputLinks(), nullptr, 0, false});
        }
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
            if (frame.nextLink < frame.links->size()) {
                Gizmol* producer = (*frame.links)[frame.nextLink++].producer;
                if (!reach(producer)) return nullptr;  // frame may dangle after a push: not used below
                continue;
            }
            if (frame.then) {
                // A group seen through: its inside, as its output connector pulls it.
                frame.links = frame.then;
                frame.then = nullptr;
                frame.nextLink = 0;
                continue;
            }
            Gizmol* done = frame.module;
            const bool seenThrough = frame.seenThrough;
            stack.pop_back();
            marks[done] = Mark::Done;
            enteredAt.erase(done);
            if (!seenThrough) runs.push_back({done, false});
        }
    }

    // A loop keeps every group a step of its own: the loop then reads the previous block as it always did.
    if (!begins.empty() && !flatGroups.empty()) {
        noneSeenThrough = true;
        return nullptr;
    }

    auto schedule = std::make_unique<BlockSchedule>();
    schedule->graphVersion_ = graphVersion;
    schedule->flatGroups_ = std::move(flatGroups);
    schedule->steps_.reserve(runs.size() + begins.size());
    std::stable_sort(begins.begin(), begins.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t nextBegin = 0;
    for (std::size_t i = 0; i <= runs.size(); ++i) {
        while (nextBegin < begins.size() && begins[nextBegin].first == i)
            schedule->steps_.push_back({begins[nextBegin++].second, true});
        if (i < runs.size()) schedule->steps_.push_back(runs[i]);
    }
    for (Step& step : schedule->steps_)
        if (!step.begin) step.kind = step.module->sideBySideKind();
    if (!begins.empty()) return schedule;

    std::unordered_set<const Gizmol*> scheduled;
    scheduled.reserve(schedule->steps_.size());
    for (const Step& step : schedule->steps_) scheduled.insert(step.module);
    if (!schedule->flatGroups_.empty()) {
        schedule->zeros_ = SharedZeroRow::acquire(static_cast<std::size_t>(std::max(root.getBlockSize(), 1)));
        if (!schedule->zeros_) {
            noneSeenThrough = true;
            return nullptr;
        }
    }
    schedule->orderByLevel(seeThrough);
    // Every module takes what inputs it can from the rows of the walk (its producers ran before
    // it, in either order, since there is no feedback); those that read through a group seen
    // through must, the others pull their links when they cannot.
    const bool moved = !schedule->walk_.empty();
    for (Step& step : moved ? schedule->walk_ : schedule->steps_) {
        const GizmolGroup* through = nullptr;
        for (const InputLink& link : step.module->getInputLinks()) {
            if (through || !seeThrough.seenThrough(link.producer)) continue;
            through = seeThrough.follow(link.producer, link.producerChannelId).through;
        }
        if (!schedule->resolveInputs(step, scheduled, seeThrough) && through) {
            // The module would pull the group or its input connector: that group stays a step.
            blame = through;
            return nullptr;
        }
    }
    schedule->resolveRootRows(root, seeThrough);
    schedule->decideInterleaving();
    schedule->prepareHeldRecords();
    return schedule;
}

void BlockSchedule::prepareHeldRecords() {
    std::vector<Step>& steps = walk_.empty() ? steps_ : walk_;
    std::unordered_map<const Gizmol*, std::uint32_t> stepOf;
    stepOf.reserve(steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k)
        if (!steps[k].begin) stepOf.emplace(steps[k].module, static_cast<std::uint32_t>(k));
    const auto find = [&](const Gizmol* module) {
        auto found = stepOf.find(module);
        return found == stepOf.end() ? noIndex : found->second;
    };
    // Modules run side by side are processed every block: only those running on their own may hold.
    for (Step& step : steps) {
        if (step.begin || step.kind) continue;
        const std::size_t first = heldProducers_.size();
        for (const InputLink& link : step.module->getInputLinks())
            if (link.producer) heldProducers_.push_back({link.producer, find(link.producer)});
        if (heldProducers_.size() - first > 0xFFFFu) {
            heldProducers_.resize(first);
            continue;
        }
        step.mayHold = true;
        step.firstHeldProducer = static_cast<std::uint32_t>(first);
        step.heldProducerCount = static_cast<std::uint16_t>(heldProducers_.size() - first);
    }
    for (ResolvedInput& input : resolved_)
        if (input.askSteady) input.askSteadyStep = find(input.askSteady);
    heldCount_ = steps.size();
    answerCount_ = resolved_.size();
}

void BlockSchedule::unbindModules() {
    if (graphVersion_ != Gizmol::graphVersion()) return;
    HeldRecord* held = packed_.held;
    for (std::size_t k = 0; k < packed_.stepCount; ++k) {
        Gizmol* module = packed_.steps[k].module;
        // Inputs taken by a step of this schedule: taken again in full by whatever comes next.
        if (module->inputsTakenBy_ == &packed_.steps[k]) module->inputsTakenBy_ = nullptr;
        if (!held || k >= heldCount_ || !held[k].bound) continue;
        module->dropSkipRecord(held[k]);
        held[k].bound = false;
    }
}

void BlockSchedule::decideInterleaving() {
    const std::vector<Step>& steps = walk();
    interleaves_ = false;
    sharedStateStep_ = noStep;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Gizmol* module = steps[k].module;
        if (steps[k].begin || !module->runsInAnyOrder()) return;
        if (!module->drawsFromSharedState()) continue;
        if (sharedStateStep_ != noStep) {
            sharedStateStep_ = noStep;
            return;
        }
        sharedStateStep_ = k;
    }
    interleaves_ = true;
}

bool BlockSchedule::flatGroupsProcess() const {
    for (const GizmolGroup* group : flatGroups_)
        if (!group->isActive() || group->getProcessingMode() != ProcessingMode::Process) return false;
    return true;
}

void BlockSchedule::resolveRootRows(const Gizmol& root, const SeeThrough& seeThrough) {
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
        const SeeThrough::Source source = seeThrough.follow(link.producer, link.producerChannelId);
        if (source.silent) continue;  // a group output that nothing inside feeds adds silence
        Gizmol* producer = source.module;
        if (source.failed || !producer) {
            rootRowsKnown_[c] = false;
            continue;
        }
        if (!producer->isActive()) continue;
        const std::vector<ChannelInfo>& outputs = producer->getOutputChannels();
        if (!scheduled.count(producer) || source.channelId >= outputs.size() || producer->handsOutMovingRows() ||
            fillsRowsWhenAsked(*producer)) {
            rootRowsKnown_[c] = false;
            continue;
        }
        const ChannelInfo& output = outputs[source.channelId];
        // What is not a sample output hands out no row: the pull adds nothing for it either.
        if (output.type != ChannelType::Samples) continue;
        rootRows_[c].push_back(producer->getSampleOutputs()[output.index]);
    }
    // One row per sample input, in sample input order, when every one reads exactly one.
    std::uint32_t sampleInputs = 0;
    for (const ChannelInfo& input : inputs) sampleInputs += input.type == ChannelType::Samples ? 1u : 0u;
    rootSampleRows_.assign(sampleInputs, nullptr);
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (inputs[c].type != ChannelType::Samples) continue;
        if (!rootRowsKnown_[c] || rootRows_[c].size() != 1 || inputs[c].index >= sampleInputs) {
            rootSampleRows_.clear();
            return;
        }
        rootSampleRows_[inputs[c].index] = rootRows_[c].front();
    }
    if (std::find(rootSampleRows_.begin(), rootSampleRows_.end(), nullptr) != rootSampleRows_.end())
        rootSampleRows_.clear();
}

void BlockSchedule::orderByLevel(const SeeThrough& seeThrough) {
    for (const Step& step : steps_)
        if (step.begin || !step.module->runsInAnyOrder()) return;
    // Producers come before their listeners in steps_: one pass gives the levels. A link
    // through a group seen through counts from the module that feeds it.
    std::unordered_map<const Gizmol*, int> levels;
    levels.reserve(steps_.size());
    std::vector<std::pair<int, std::size_t>> order;  // (level, position in steps_)
    order.reserve(steps_.size());
    int sharedLevel = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Gizmol* module = steps_[i].module;
        int level = 0;
        for (const InputLink& link : module->getInputLinks()) {
            const Gizmol* producer = link.producer;
            if (seeThrough.seenThrough(producer)) producer = seeThrough.follow(link.producer, link.producerChannelId).module;
            auto found = levels.find(producer);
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
    // Groups: neighbours of one level and one side-by-side kind.
    for (std::size_t i = 0; i < walk_.size();) {
        const void* kind = walk_[i].kind;
        std::size_t end = i + 1;
        while (kind && end < walk_.size() && end - i < static_cast<std::size_t>(maxSideBySide) &&
               levels[walk_[end].module] == levels[walk_[i].module] && walk_[end].kind == kind)
            ++end;
        if (end - i > 1) walk_[i].sideBySide = static_cast<std::uint16_t>(end - i);
        i = end;
    }
}

bool BlockSchedule::resolveInputs(Step& step, const std::unordered_set<const Gizmol*>& scheduled,
                                  const SeeThrough& seeThrough) {
    Gizmol* module = step.module;
    const std::vector<ChannelInfo>& inputs = module->getInputChannels();
    std::uint32_t sampleInputs = 0;
    for (const ChannelInfo& input : inputs) sampleInputs += input.type == ChannelType::Samples ? 1u : 0u;
    const std::size_t first = resolved_.size();
    const auto refuse = [&] {
        resolved_.resize(first);
        return false;
    };
    for (const InputLink& link : module->getInputLinks()) {
        if (!link.producer || link.listenerChannelId >= inputs.size()) continue;  // the pull skips these too
        const ChannelInfo& input = inputs[link.listenerChannelId];
        const bool single = input.type == ChannelType::Samples && input.linkCount == 1 && input.index < sampleInputs;
        if (!single || resolved_.size() - first >= 0xFFFFu) return refuse();
        ResolvedInput resolved;
        resolved.input = input.index;
        const SeeThrough::Source source = seeThrough.follow(link.producer, link.producerChannelId);
        if (source.failed) return refuse();
        if (source.silent) {
            // Nothing feeds the group's channel: silence, held.
            if (!zeros_ || module->writesOwnSampleInputs()) return refuse();
            resolved.row = zeros_->row();
            resolved.steady = true;
        } else {
            if (!rowIsKept(*source.module, source.channelId, scheduled)) return refuse();
            const Gizmol* producer = source.module;
            resolved.row = source.module->getSampleOutputs()[producer->getOutputChannels()[source.channelId].index];
            resolved.channelId = source.channelId;
            if (producer->steadinessVaries())
                resolved.askSteady = producer;
            else
                resolved.steady = producer->isSampleOutputConstant(source.channelId);
        }
        resolved_.push_back(resolved);
    }
    step.resolved = true;
    for (std::size_t i = first; i < resolved_.size(); ++i) step.asksSteady = step.asksSteady || resolved_[i].askSteady;
    step.firstResolved = static_cast<std::uint32_t>(first);
    step.resolvedCount = static_cast<std::uint16_t>(resolved_.size() - first);
    // One link at most per sample input: as many resolved inputs as sample inputs are all of them.
    step.everyInputResolved = step.resolvedCount == sampleInputs;
    return true;
}

}  // namespace sarnox
