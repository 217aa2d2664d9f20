// Groups: children, links through the connectors, channel counts, tempo followers, exported parameters.
//
// Implementation notes. Every structural edit holds the engine lock from its
// first change to its last, so the processing thread, which holds the lock for
// a whole block, never sees a half-made link, a connector being replaced or a
// child half gone. The processing thread walks only input links and the two
// connector pointers; the child map, the link records and the listener lists
// are GUI-thread data.
//
// A link naming the group's own id is made on a connector: the id is
// translated to the input connector's as producer and to the output
// connector's as listener before the listener gets its input link, and the
// record keeps the group's id. Because the connectors' channel ids equal the
// group's, the channel numbers need no translation. Beside each record the
// group keeps the two modules and the description the listener was given, so
// removeLink undoes exactly what addLink made. Children leave only after their
// links, and a channel-count change takes the connector links down before the
// connectors go, so those modules are alive while a record names them.
#include "engine/GizmolGroup.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "engine/EngineLock.h"
#include "engine/GizmolGUI.h"
#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/SyncSourceManager.h"
#include "engine/VirtualParameter.h"
#include "platform/Log.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

const ChannelInfo* channelWithId(const std::vector<ChannelInfo>& channels, std::uint16_t id) {
    return id < channels.size() ? &channels[id] : nullptr;
}

bool countsWithinBounds(const ChannelCounts& c) {
    const std::uint32_t limit = GizmolGroup::kMaxChannelsPerKind;
    return c.sampleIn <= limit && c.sampleOut <= limit && c.midiIn <= limit && c.midiOut <= limit &&
           c.magnitudeIn <= limit && c.magnitudeOut <= limit && c.frequencyIn <= limit && c.frequencyOut <= limit;
}

bool hasInputs(const ChannelCounts& c) {
    return c.sampleIn + c.midiIn + c.magnitudeIn + c.frequencyIn > 0;
}

bool hasOutputs(const ChannelCounts& c) {
    return c.sampleOut + c.midiOut + c.magnitudeOut + c.frequencyOut > 0;
}

void copyFrames(float** target, float** source, int frames, int frameLength) {
    for (int f = 0; f < frames; ++f)
        std::memcpy(target[f], source[f], sizeof(float) * static_cast<std::size_t>(frameLength));
}

void printLifeLine(const std::string& name, const char* what) { logLine("Group *" + name + "* " + what); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

GizmolGroup::GizmolGroup(GizmolGroup* parent) : Gizmol(), SyncSource(this) {
    if (parent) setName(tr("Group"));
    setParentGroup(parent);
}

GizmolGroup::~GizmolGroup() {
    // The members' lines (nested groups write two each) go out in one write.
    const LogBatch lines;
    printLifeLine(getName(), "dtor in");
    destroyGui();
    if (ParameterPool* pool = ParameterPool::existingInstance()) pool->removeSource(*this);
    // The children leave the group under the lock and are deleted after it,
    // so blocks elsewhere go on while a large group is torn down.
    std::vector<std::unique_ptr<Gizmol>> leaving;
    {
        EngineLockGuard guard;
        // Every link comes down, the last made first, with the notifications
        // removeLinkLocked gives each; none is looked up, since all go.
        linkKeys_.clear();
        while (!links_.empty()) {
            const MadeLink& made = made_.back();
            made.listener->removeInputLink(made.description);
            made.listener->inputUnlinked(links_.back().listenerChannel);
            made.producer->outputUnlinked(links_.back().producerChannel);
            links_.pop_back();
            made_.pop_back();
        }
        leaving.reserve(children_.size());
        while (!children_.empty()) leaving.push_back(removeChildLocked(children_.begin()->first));
        annotations_.clear();
        inputConnector_.reset();
        outputConnector_.reset();
        // Still inside this object: the tempo source must not stay registered or followed.
        unregisterTempoSource();
        if (getSyncSource()) setSyncSource(nullptr);
    }
    leaving.clear();
    printLifeLine(getName(), "dtor out");
}

// ---------------------------------------------------------------------------
// Children

Gizmol* GizmolGroup::addChild(std::unique_ptr<Gizmol> module) {
    EngineLockGuard guard;
    return addChildLocked(std::move(module));
}

Gizmol* GizmolGroup::addChildLocked(std::unique_ptr<Gizmol> module) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (!module) return nullptr;
    const std::string id = module->getId();
    // A child under the same id leaves properly before it is replaced.
    if (children_.count(id)) removeChildLocked(id).reset();

    Child& entry = children_[id];
    entry.module = std::move(module);
    Gizmol* child = entry.module.get();
    setModified(true);
    child->setParentGroup(this);
    countFollower(entry);
    notifyChildAdded(child);
    return child;
}

std::unique_ptr<Gizmol> GizmolGroup::removeChild(const std::string& id) {
    EngineLockGuard guard;
    return removeChildLocked(id);
}

std::unique_ptr<Gizmol> GizmolGroup::removeChildLocked(const std::string& childId) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    const std::string id = childId;  // the caller's text may be the map key erased below
    removeLinksOfLocked(id);
    auto found = children_.find(id);
    if (found == children_.end()) return nullptr;

    Child entry = std::move(found->second);
    children_.erase(found);
    Gizmol* child = entry.module.get();
    setModified(true);
    const bool wasShown = editorShown();

    uncountFollower(entry);

    // Exported parameters standing for the child's parameters go with it.
    std::vector<int> exportsOfChild;
    for (VirtualParameter* exported : getVirtualParameters()) {
        Parameter* target = exported->getTarget();
        if (target && target->getOwner() == static_cast<ParameterSource*>(child))
            exportsOfChild.push_back(exported->getId());
    }
    for (int exportedId : exportsOfChild) takeVirtualParameterLocked(exportedId).reset();
    if (!exportsOfChild.empty()) rebuildEditor(wasShown);

    child->setParentGroup(nullptr);
    notifyChildRemoved(child);
    return std::move(entry.module);
}

Gizmol* GizmolGroup::getChild(const std::string& id) const {
    auto found = children_.find(id);
    return found == children_.end() ? nullptr : found->second.module.get();
}

std::vector<std::string> GizmolGroup::getChildIds() const {
    std::vector<std::string> ids;
    ids.reserve(children_.size());
    for (const auto& entry : children_) ids.push_back(entry.first);
    return ids;
}

bool GizmolGroup::containsGizmol(const Gizmol* module, Nesting nesting) const {
    if (!module) return false;
    for (const auto& entry : children_) {
        const Gizmol* child = entry.second.module.get();
        if (child == module) return true;
        if (nesting == Nesting::AnyDepth) {
            if (const auto* nested = dynamic_cast<const GizmolGroup*>(child))
                if (nested->containsGizmol(module, nesting)) return true;
        }
    }
    return false;
}

bool GizmolGroup::allChildrenActive() const {
    for (const auto& entry : children_)
        if (!entry.second.module->isActive()) return false;
    return true;
}

void GizmolGroup::getChildSources(std::vector<ParameterSource*>& out) const {
    for (const auto& entry : children_) out.push_back(entry.second.module.get());
}

// ---------------------------------------------------------------------------
// Tempo followers

void GizmolGroup::countFollower(Child& child) {
    if (child.countedFollower || !child.module->hasCapability(GizmolCapability::FollowsTempo)) return;
    child.countedFollower = true;
    if (followerCount_++ > 0) return;
    capabilities_ |= GizmolCapability::FollowsTempo;
    if (getParentGroup()) registerTempoSource();
    if (GizmolGroup* parent = getParentGroup()) parent->followerCapabilityChanged(*this);
}

void GizmolGroup::uncountFollower(Child& child) {
    if (!child.countedFollower) return;
    child.countedFollower = false;
    if (--followerCount_ > 0) return;
    capabilities_ &= ~static_cast<std::uint32_t>(GizmolCapability::FollowsTempo);
    // Leaving the followed source also forgets it, so no dangling source pointer stays.
    if (getSyncSource()) setSyncSource(nullptr);
    unregisterTempoSource();
    if (GizmolGroup* parent = getParentGroup()) parent->followerCapabilityChanged(*this);
}

void GizmolGroup::followerCapabilityChanged(Gizmol& child) {
    auto found = children_.find(child.getId());
    if (found == children_.end() || found->second.module.get() != &child) return;
    if (child.hasCapability(GizmolCapability::FollowsTempo))
        countFollower(found->second);
    else
        uncountFollower(found->second);
}

void GizmolGroup::registerTempoSource() { SyncSourceManager::instance().registerSource(this); }

void GizmolGroup::unregisterTempoSource() {
    if (SyncSourceManager* manager = SyncSourceManager::existingInstance()) manager->unregisterSource(this);
}

void GizmolGroup::setParentGroup(GizmolGroup* group) {
    Gizmol::setParentGroup(group);
    if (followerCount_ == 0) return;
    if (group)
        registerTempoSource();
    else
        unregisterTempoSource();
}

void GizmolGroup::tick() {
    if (getSyncSource())
        SyncSource::tick();
    else
        notifyNoSync();
}

// ---------------------------------------------------------------------------
// Links

std::string GizmolGroup::linkKey(const LinkDescription& link) {
    // Lengths first, so that no two links give one key whatever their ids hold:
    // "<length>:<producer>:<channel>:<length>:<listener>:<channel>", built in place.
    std::string key;
    key.reserve(link.producerId.size() + link.listenerId.size() + 48);
    const auto number = [&key](long long value) {
        char digits[24];
        key.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    number(static_cast<long long>(link.producerId.size()));
    key += ':';
    key += link.producerId;
    key += ':';
    number(link.producerChannel);
    key += ':';
    number(static_cast<long long>(link.listenerId.size()));
    key += ':';
    key += link.listenerId;
    key += ':';
    number(link.listenerChannel);
    return key;
}

Gizmol* GizmolGroup::producerFor(const std::string& id) const {
    if (id == getId()) return inputConnector_.get();
    return getChild(id);
}

Gizmol* GizmolGroup::listenerFor(const std::string& id) const {
    if (id == getId()) return outputConnector_.get();
    return getChild(id);
}

bool GizmolGroup::addLink(const LinkDescription& link) {
    EngineLockGuard guard;
    return addLinkLocked(link);
}

bool GizmolGroup::addLinkLocked(const LinkDescription& link) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    std::string key = linkKey(link);
    if (linkKeys_.count(key) != 0) return false;
    Gizmol* producer = producerFor(link.producerId);
    Gizmol* listener = listenerFor(link.listenerId);
    if (!producer || !listener) return false;
    const ChannelInfo* output = channelWithId(producer->getOutputChannels(), link.producerChannel);
    const ChannelInfo* input = channelWithId(listener->getInputChannels(), link.listenerChannel);
    if (!output || !input || output->type != input->type) return false;

    MadeLink made{producer, listener,
                  LinkDescription(producer->getId(), link.producerChannel, listener->getId(), link.listenerChannel)};
    listener->addInputLink(producer, made.description);
    links_.push_back(link);
    made_.push_back(std::move(made));
    linkKeys_.insert(std::move(key));
    listener->inputLinked(link.listenerChannel);
    producer->outputLinked(link.producerChannel);
    return true;
}

bool GizmolGroup::removeLink(const LinkDescription& link) {
    EngineLockGuard guard;
    return removeLinkLocked(link);
}

bool GizmolGroup::removeLinkLocked(const LinkDescription& link) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (linkKeys_.erase(linkKey(link)) == 0) return false;
    // From the back: a group coming down removes its links last first.
    auto found = std::find(links_.rbegin(), links_.rend(), link).base() - 1;
    // The ends as they were resolved when the link was made, whatever ids changed since.
    auto made = made_.begin() + (found - links_.begin());
    made->listener->removeInputLink(made->description);
    made->listener->inputUnlinked(link.listenerChannel);
    made->producer->outputUnlinked(link.producerChannel);
    links_.erase(found);
    made_.erase(made);
    return true;
}

void GizmolGroup::removeLinksOf(const std::string& id) {
    EngineLockGuard guard;
    removeLinksOfLocked(id);
}

void GizmolGroup::removeLinksOfLocked(const std::string& id) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    for (const LinkDescription& link : getLinksOf(id)) removeLinkLocked(link);
}

void GizmolGroup::removeLinksThatNoLongerFitLocked(const std::string& id) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    for (const LinkDescription& link : getLinksOf(id)) {
        const Gizmol* producer = producerFor(link.producerId);
        const Gizmol* listener = listenerFor(link.listenerId);
        const ChannelInfo* output =
            producer ? channelWithId(producer->getOutputChannels(), link.producerChannel) : nullptr;
        const ChannelInfo* input =
            listener ? channelWithId(listener->getInputChannels(), link.listenerChannel) : nullptr;
        if (!output || !input || output->type != input->type) removeLinkLocked(link);
    }
}

bool GizmolGroup::hasLink(const LinkDescription& link) const {
    return linkKeys_.count(linkKey(link)) != 0;
}

std::vector<LinkDescription> GizmolGroup::getLinksOf(const std::string& id) const {
    std::vector<LinkDescription> touching;
    for (const LinkDescription& link : links_)
        if (link.producerId == id || link.listenerId == id) touching.push_back(link);
    return touching;
}

// ---------------------------------------------------------------------------
// Channels and connectors

bool GizmolGroup::setChannelCounts(std::uint32_t sampleIn, std::uint32_t sampleOut, std::uint32_t midiIn,
                                   std::uint32_t midiOut, std::uint32_t frequencyIn, std::uint32_t frequencyOut,
                                   std::uint32_t magnitudeIn, std::uint32_t magnitudeOut) {
    return setChannelCounts(ChannelCounts::inLayoutOrder(sampleIn, sampleOut, midiIn, midiOut, frequencyIn,
                                                         frequencyOut, magnitudeIn, magnitudeOut));
}

bool GizmolGroup::setChannelCounts(const ChannelCounts& counts) {
    EngineLockGuard guard;
    return setChannelCountsLocked(counts);
}

bool GizmolGroup::setChannelCountsLocked(const ChannelCounts& counts) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (!countsWithinBounds(counts)) return false;

    // Links through the connectors come down with the old connectors.
    const std::vector<LinkDescription> throughConnectors = getLinksOf(getId());
    for (const LinkDescription& link : throughConnectors) removeLinkLocked(link);
    inputConnector_.reset();
    outputConnector_.reset();

    bool ok = changeChannelCounts(counts);
    if (ok && hasInputs(counts)) {
        ChannelCounts inner;
        inner.sampleOut = counts.sampleIn;
        inner.midiOut = counts.midiIn;
        inner.frequencyOut = counts.frequencyIn;
        inner.magnitudeOut = counts.magnitudeIn;
        inputConnector_ = std::make_unique<GroupConnector>(GroupConnector::Kind::Input, *this);
        inputConnector_->setActive(isActive());
        ok = inputConnector_->setChannelCounts(inner);
    }
    if (ok && hasOutputs(counts)) {
        ChannelCounts inner;
        inner.sampleIn = counts.sampleOut;
        inner.midiIn = counts.midiOut;
        inner.frequencyIn = counts.frequencyOut;
        inner.magnitudeIn = counts.magnitudeOut;
        outputConnector_ = std::make_unique<GroupConnector>(GroupConnector::Kind::Output, *this);
        outputConnector_->setActive(isActive());
        ok = outputConnector_->setChannelCounts(inner);
    }
    if (!ok) {
        // All or nothing: a group never runs with connectors that do not fit its buffers.
        inputConnector_.reset();
        outputConnector_.reset();
        freeChannels();
        return false;
    }
    // Made again where they still fit; the others stay down.
    for (const LinkDescription& link : throughConnectors) addLinkLocked(link);
    return true;
}

// ---------------------------------------------------------------------------
// Processing

void GizmolGroup::processAll() {
    processing_.store(true, std::memory_order_relaxed);
    // Cleared however the block ends: a throw inside must not leave the group marked.
    struct ProcessingRelease {
        std::atomic<bool>& mark;
        ~ProcessingRelease() { mark.store(false, std::memory_order_relaxed); }
    } release{processing_};
    if (isActive()) {
        const std::int64_t timeSamples = getCurrentTime();
        if (inputConnector_) {
            // In its own pull the group lets the connector hand out single-linked inputs in place;
            // pulled from inside (the connector already pulling), it copies.
            // The group's pull is done: its inputs' steadiness holds for the block.
            const bool fromInside = inputConnector_->isPulling();
            feedInputConnector(timeSamples, !fromInside, this);
            // Pulled from inside, the input connector is still in its own pull and answers
            // with what its outputs hold: give them this block before the inside runs.
            if (fromInside) inputConnector_->deliver();
        }
        if (GroupConnector* collector = outputConnector_.get()) {
            outputsSteadyTime_ = -1;  // the outputs still hold the last block, the collector will not
            collector->pullInputs(timeSamples);
            // Copy what the output connector collected; its input c is the group's output c.
            const std::vector<ChannelInfo>& outputs = getOutputChannels();
            const std::size_t collected = collector->getInputChannels().size();
            float** sampleIn = collector->getSampleInputs();
            std::vector<MidiEventList>& midiIn = collector->getMidiInputs();
            float*** magnitudeIn = collector->getMagnitudeInputs();
            float*** frequencyIn = collector->getFrequencyInputs();
            float** sampleOut = getSampleOutputs();
            std::vector<MidiEventList>& midiOut = getMidiOutputs();
            float*** magnitudeOut = getMagnitudeOutputs();
            float*** frequencyOut = getFrequencyOutputs();
            const int block = getBlockSize();
            const int frames = getFramesPerBlock();
            const int frameLength = getFrameLength();
            for (const ChannelInfo& output : outputs) {
                if (output.channelId >= collected) break;
                const std::uint16_t u = output.index;
                switch (output.type) {
                    case ChannelType::Samples:
                        std::memcpy(sampleOut[u], sampleIn[u], sizeof(float) * static_cast<std::size_t>(block));
                        break;
                    case ChannelType::Midi:
                        midiOut[u].clear();
                        appendMidiEvents(midiOut[u], midiIn[u]);
                        break;
                    case ChannelType::Magnitudes:
                        copyFrames(magnitudeOut[u], magnitudeIn[u], frames, frameLength);
                        break;
                    case ChannelType::Frequencies:
                        copyFrames(frequencyOut[u], frequencyIn[u], frames, frameLength);
                        break;
                }
            }
            collector->clearMixBuffers();
            outputsSteadyTime_ = timeSamples;
        }
    }
}

bool GizmolGroup::isSampleOutputConstant(std::uint16_t channelId) const {
    const GroupConnector* collector = outputConnector_.get();
    if (!collector || outputsSteadyTime_ < 0 || outputsSteadyTime_ != getLastTime()) return false;
    const std::vector<ChannelInfo>& outputs = getOutputChannels();
    if (channelId >= outputs.size() || outputs[channelId].type != ChannelType::Samples) return false;
    if (channelId >= collector->getInputChannels().size()) return false;  // not copied from the collector
    return collector->isSampleInputConstant(outputs[channelId].index);
}

void GizmolGroup::feedInputConnector(std::int64_t timeSamples, bool inPlace, const Gizmol* steadyFrom) {
    inputConnector_->setInputPointers(getSampleInputs(), &getMidiInputs(), getMagnitudeInputs(), getFrequencyInputs(),
                                      timeSamples, inPlace, steadyFrom);
}

bool GizmolGroup::pullExternalInputs(std::int64_t timeSamples) { return pullInputHalf(timeSamples); }

void GizmolGroup::processFromInside(std::int64_t timeSamples) {
    if (!isActive()) return;
    clearSampleInputs();
    clearMidiInputs();
    clearMagnitudeInputs();
    clearFrequencyInputs();
    const bool pulled = pullExternalInputs(timeSamples);
    if (pulled && getProcessingMode() == ProcessingMode::Process) {
        processAll();
    } else if (inputConnector_) {
        // Muted, passed through or already pulled: the inside still hears the group's inputs.
        // Their steadiness holds when the pull is done; a group still pulling its own
        // inputs (feedback) has not decided it for every input yet.
        feedInputConnector(timeSamples, false, isPulling() ? nullptr : this);
    }
}

void GizmolGroup::finishInsidePull() {
    // The regular pull expects summed inputs at zero and empty MIDI inputs.
    clearSampleInputs();
    clearMidiInputs();
    clearMagnitudeInputs();
    clearFrequencyInputs();
}

// ---------------------------------------------------------------------------
// Group listeners

void GizmolGroup::addGroupListener(GroupListener* listener) {
    if (!listener) return;
    if (std::find(groupListeners_.begin(), groupListeners_.end(), listener) == groupListeners_.end())
        groupListeners_.push_back(listener);
}

void GizmolGroup::removeGroupListener(GroupListener* listener) {
    auto found = std::find(groupListeners_.begin(), groupListeners_.end(), listener);
    if (found != groupListeners_.end()) groupListeners_.erase(found);
}

void GizmolGroup::notifyChildAdded(Gizmol* child) {
    GroupEvent event{child, this};
    // By position, reading the length again: a listener may remove itself.
    for (std::size_t i = 0; i < groupListeners_.size(); ++i) groupListeners_[i]->childAdded(event);
}

void GizmolGroup::notifyChildRemoved(Gizmol* child) {
    GroupEvent event{child, this};
    for (std::size_t i = 0; i < groupListeners_.size(); ++i) groupListeners_[i]->childRemoved(event);
}

// ---------------------------------------------------------------------------
// Saved attributes

void GizmolGroup::setVersion(std::uint16_t major, std::uint16_t minor) {
    versionMajor_ = major;
    versionMinor_ = minor;
}

void GizmolGroup::getVersion(std::uint16_t& major, std::uint16_t& minor) const {
    major = versionMajor_;
    minor = versionMinor_;
}

void GizmolGroup::addAnnotation(std::unique_ptr<Annotation> annotation) {
    if (annotation) annotations_.push_back(std::move(annotation));
}

Geometry GizmolGroup::getViewRect() {
    if (getGeometries().empty()) return Geometry(-1.0f, -1.0f, 0.0f, 0.0f);
    if (view_) {
        setGeometry(Geometry(static_cast<float>(view_->getX()), static_cast<float>(view_->getY()),
                             static_cast<float>(view_->getWidth()), static_cast<float>(view_->getHeight())),
                    0);
    }
    return getGeometry(0);
}

// ---------------------------------------------------------------------------
// Exported parameters

bool GizmolGroup::addVirtualParameter(std::unique_ptr<VirtualParameter> parameter) {
    if (!parameter) return false;
    const int id = parameter->getId();
    Parameter* target = parameter->getTarget();
    bool targetInside = false;
    if (target)
        for (const auto& entry : children_)
            if (target->getOwner() == static_cast<ParameterSource*>(entry.second.module.get())) targetInside = true;
    // Negative ids are the module's own (the processing mode); a target
    // outside the group would outlive its guard (removeChild drops exports).
    if (id < 0 || !targetInside) return false;

    EngineLockGuard guard;
    if (getParameter(id)) {
        if (!dynamic_cast<VirtualParameter*>(getParameter(id))) return false;
        removeVirtualParameter(id);
        // The old export unlinked every forward to this group and id, the new one's too: link it again.
        ParameterSource* targetOwner = target->getOwner();
        std::vector<ParameterLink> forwards;
        targetOwner->getLinks(forwards);
        const ParameterLink own{target, parameter.get()};
        if (std::find(forwards.begin(), forwards.end(), own) == forwards.end())
            targetOwner->addLinkLocked(target->getId(), parameter.get());
    }
    addParameterLocked(std::move(parameter));
    return true;
}

std::unique_ptr<VirtualParameter> GizmolGroup::takeVirtualParameterLocked(int id) {
    GIZMOL_ASSERT_ENGINE_LOCKED();
    if (!dynamic_cast<VirtualParameter*>(getParameter(id))) return nullptr;
    std::unique_ptr<Parameter> taken = takeParameterLocked(id);
    std::unique_ptr<VirtualParameter> exported(static_cast<VirtualParameter*>(taken.release()));
    if (ParameterPool* pool = ParameterPool::existingInstance()) pool->removeParameter(exported.get());
    if (GizmolGroup* parent = getParentGroup()) parent->removeVirtualParameterFor(exported.get());
    return exported;
}

void GizmolGroup::removeVirtualParameter(int id) {
    EngineLockGuard guard;
    if (!dynamic_cast<VirtualParameter*>(getParameter(id))) return;
    const bool wasShown = editorShown();
    std::unique_ptr<VirtualParameter> removed = takeVirtualParameterLocked(id);
    // The editor shows the exported parameters: it is built again without this one.
    destroyGui();
    removed.reset();
    if (wasShown) showGui(true);
}

void GizmolGroup::clearVirtualParameters() {
    EngineLockGuard guard;
    ParameterPool& pool = ParameterPool::instance();
    pool.removeSource(*this);
    destroyGui();
    for (VirtualParameter* exported : getVirtualParameters()) takeVirtualParameterLocked(exported->getId()).reset();
    // As when a layout registers its groups: a root group's own parameters are never offered.
    if (getParentGroup()) pool.addSource(*this);
    for (const auto& entry : children_) pool.addSource(*entry.second.module);
}

bool GizmolGroup::hasVirtualParameterFor(const Parameter* parameter) const {
    for (VirtualParameter* exported : getVirtualParameters())
        if (exported->getTarget() == parameter) return true;
    return false;
}

void GizmolGroup::removeVirtualParameterFor(const Parameter* parameter) {
    for (VirtualParameter* exported : getVirtualParameters()) {
        if (exported->getTarget() == parameter) {
            removeVirtualParameter(exported->getId());
            return;
        }
    }
}

std::vector<VirtualParameter*> GizmolGroup::getVirtualParameters() const {
    std::vector<Parameter*> all;
    getParameters(all);
    std::vector<VirtualParameter*> exported;
    for (Parameter* parameter : all)
        if (auto* virtualParameter = dynamic_cast<VirtualParameter*>(parameter)) exported.push_back(virtualParameter);
    return exported;
}

bool GizmolGroup::editorShown() const {
    GizmolGUI* editor = getGuiWindow();
    return editor && editor->isShown();
}

void GizmolGroup::rebuildEditor(bool wasShown) {
    destroyGui();
    if (wasShown) createGui();
}

// ---------------------------------------------------------------------------
// Overrides of the module

void GizmolGroup::prepareToSave() {
    Gizmol::setModified(false);
    for (const auto& entry : children_) entry.second.module->prepareToSave();
    Gizmol::setModified(false);
}

void GizmolGroup::layoutLoaded() {
    for (const auto& entry : children_) entry.second.module->layoutLoaded();
}

void GizmolGroup::addedToLayout() {
    for (const auto& entry : children_) entry.second.module->addedToLayout();
}

void GizmolGroup::removedFromLayout() {
    for (const auto& entry : children_) entry.second.module->removedFromLayout();
}

void GizmolGroup::resetState() {
    for (const auto& entry : children_) entry.second.module->resetState();
}

void GizmolGroup::clearOutputs() {
    Gizmol::clearOutputs();
    for (const auto& entry : children_) entry.second.module->clearOutputs();
}

void GizmolGroup::setActive(bool active) {
    Gizmol::setActive(active);
    for (const auto& entry : children_) entry.second.module->setActive(active);
    if (inputConnector_) inputConnector_->setActive(active);
    if (outputConnector_) outputConnector_->setActive(active);
}

bool GizmolGroup::isModified() const {
    if (Gizmol::isModified()) return true;
    for (const auto& entry : children_)
        if (entry.second.module->isModified()) return true;
    return false;
}

void GizmolGroup::setModified(bool modified) {
    Gizmol::setModified(modified);
    if (modified) return;
    for (const auto& entry : children_) entry.second.module->setModified(false);
}

void GizmolGroup::showGui(bool show) {
    guiKind_ = GuiKind::None;
    std::vector<Parameter*> parameters;
    getParameters(parameters);
    if (parameters.size() > 1) {
        for (const Parameter* parameter : parameters)
            if (parameter->getWidget() != ParameterWidget::NoGui) guiKind_ = GuiKind::Generic;
    }
    Gizmol::showGui(show);
}

void GizmolGroup::setName(const std::string& name) {
    Gizmol::setName(name);
    // The tempo source's own name, beside the module's.
    SyncSource::setName(name);
}

std::string GizmolGroup::getValueText(const Parameter& parameter) const {
    if (const auto* exported = dynamic_cast<const VirtualParameter*>(&parameter)) {
        Parameter* target = exported->getTarget();
        if (target && target->getOwner()) return target->getOwner()->getValueText(*target);
    }
    return Gizmol::getValueText(parameter);
}

}  // namespace sarnox
