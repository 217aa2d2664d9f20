// Changing a group's properties and channels undoably, its links remapped by kind and index.
#include "patchbay/EditGroupCommand.h"

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"

namespace sarnox {

// The shown group is noted by id so that Do and Undo can show it again after its pins change.
EditGroupCommand::EditGroupCommand(GizmolGroup& group, Patchbay* patchbay)
    : CommandBase("Edit group properties", patchbay),
      groupId_(group.getId()),
      top_(group.getParentGroup() == nullptr),
      oldAuthor_(group.getAuthor()),
      oldName_(group.getName()) {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) shownId_ = shown->getId();
    group.getVersion(oldMajor_, oldMinor_);
    // A top group has no parent: only author, version and name change, and no channels or links
    // are noted.
    if (top_) return;
    oldInputs_ = group.getInputChannels();
    oldOutputs_ = group.getOutputChannels();
    countChannels(oldInputs_, true, oldCounts_);
    countChannels(oldOutputs_, false, oldCounts_);
    // External links are the parent's links that touch the group. Internal links are the group's
    // own links that touch its own pins.
    externalLinks_ = group.getParentGroup()->getLinksOf(groupId_);
    internalLinks_ = group.getLinksOf(groupId_);
}

// Counts are added to what counts already holds, so the constructor's two calls sum the inputs and
// the outputs into oldCounts_.
void EditGroupCommand::countChannels(const std::vector<ChannelInfo>& channels, bool inputs, ChannelCounts& counts) {
    for (const ChannelInfo& channel : channels) {
        switch (channel.type) {
            case ChannelType::Samples: ++(inputs ? counts.sampleIn : counts.sampleOut); break;
            case ChannelType::Midi: ++(inputs ? counts.midiIn : counts.midiOut); break;
            case ChannelType::Magnitudes: ++(inputs ? counts.magnitudeIn : counts.magnitudeOut); break;
            case ChannelType::Frequencies: ++(inputs ? counts.frequencyIn : counts.frequencyOut); break;
        }
    }
}

void EditGroupCommand::remapLinks(const std::vector<ChannelInfo>& oldChannels,
                                  const std::vector<ChannelInfo>& newChannels,
                                  const std::vector<LinkDescription>& links, const std::string& groupId, Side side,
                                  std::vector<LinkDescription>& out) {
    // Old channel id -> new channel id of the same kind and index within the kind.
    auto mapped = [&](std::uint16_t channelId, std::uint16_t& to) {
        for (const ChannelInfo& old : oldChannels) {
            if (old.channelId != channelId) continue;
            for (const ChannelInfo& now : newChannels)
                if (now.type == old.type && now.index == old.index) {
                    to = now.channelId;
                    return true;
                }
            return false;
        }
        return false;
    };
    for (const LinkDescription& link : links) {
        const bool producer = link.producerId == groupId;
        // A link whose group end is not on this side is left for the other call.
        if (producer != (side == Side::Producer)) continue;
        LinkDescription rewritten = link;
        // The reference rewrites the copy; when no new channel matches, the copy is thrown away.
        std::uint16_t& channel = producer ? rewritten.producerChannel : rewritten.listenerChannel;
        if (mapped(channel, channel)) out.push_back(rewritten);
    }
}

void EditGroupCommand::changeChannels(GizmolGroup& group, GizmolGroup& parent, const ChannelCounts& counts,
                                      const std::vector<LinkDescription>& oldOuter,
                                      const std::vector<LinkDescription>& oldInner,
                                      const std::vector<LinkDescription>* newOuter,
                                      const std::vector<LinkDescription>* newInner) {
    // Holding the lock, no block runs: the group is idle for the whole change.
    const EngineLockGuard lock;
    group.setActive(false);
    // Old links go before the counts change, while their channel ids still name the old channels.
    for (const LinkDescription& link : oldInner) group.removeLinkLocked(link);
    for (const LinkDescription& link : oldOuter) parent.removeLinkLocked(link);
    group.setChannelCountsLocked(counts);
    // Null means a Do: new links are worked out from the channels the new counts gave. Undo passes
    // the lists noted at construction.
    if (newOuter == nullptr) {
        remappedExternal_.clear();
        remappedInternal_.clear();
        const std::vector<ChannelInfo> newInputs = group.getInputChannels();
        const std::vector<ChannelInfo> newOutputs = group.getOutputChannels();
        remapLinks(oldInputs_, newInputs, externalLinks_, groupId_, Side::Listener, remappedExternal_);
        remapLinks(oldOutputs_, newOutputs, externalLinks_, groupId_, Side::Producer, remappedExternal_);
        // Inside the group its input pins produce and its output pins listen, so the sides swap
        // against the external calls.
        remapLinks(oldInputs_, newInputs, internalLinks_, groupId_, Side::Producer, remappedInternal_);
        remapLinks(oldOutputs_, newOutputs, internalLinks_, groupId_, Side::Listener, remappedInternal_);
        // Kept in members so that Undo removes exactly the links this Do added.
        newOuter = &remappedExternal_;
        newInner = &remappedInternal_;
    }
    // A link a group refuses stays out.
    for (const LinkDescription& link : *newOuter) parent.addLinkLocked(link);
    for (const LinkDescription& link : *newInner) group.addLinkLocked(link);
    // The group is made active again at the end whatever it was before.
    group.setActive(true);
}

void EditGroupCommand::showAgain() {
    if (!patchbay_) return;
    // Shows the noted group again so its drawing is rebuilt for the changed pins; nothing happens
    // when that group is gone.
    if (GizmolGroup* shown = findGroup(shownId_)) patchbay_->setGroup(shown);
}

bool EditGroupCommand::Do() {
    doPrologue();
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;
    // The asker runs only at the first Do; a redo reuses the answers. A missing asker or a refusal
    // makes Do return false.
    if (!asked_) {
        GroupPropertiesAsker* asker = GroupPropertiesAsker::installed();
        if (!asker || !asker->ask(patchbay_.get(), *group, properties_)) return false;
        asked_ = true;
    }
    GizmolGroup* parent = group->getParentGroup();
    if (!top_ && parent) {
        changeChannels(*group, *parent, properties_.counts, externalLinks_, internalLinks_, nullptr, nullptr);
        showAgain();
    }
    group->setAuthor(properties_.author);
    group->setVersion(properties_.versionMajor, properties_.versionMinor);
    // The name is set only when it changed; Undo likewise.
    if (properties_.name != oldName_) group->setName(properties_.name);
    refresh();
    return true;
}

bool EditGroupCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;
    group->setAuthor(oldAuthor_);
    group->setVersion(oldMajor_, oldMinor_);
    if (group->getName() != oldName_) group->setName(oldName_);
    GizmolGroup* parent = group->getParentGroup();
    if (!top_ && parent) {
        // Undo removes the links Do added and puts back those noted at construction, with the old
        // counts.
        const std::vector<LinkDescription> outer = remappedExternal_;
        const std::vector<LinkDescription> inner = remappedInternal_;
        changeChannels(*group, *parent, oldCounts_, outer, inner, &externalLinks_, &internalLinks_);
        // Cleared so that the next Do works the links out again from its own channels.
        remappedExternal_.clear();
        remappedInternal_.clear();
        showAgain();
    }
    refresh();
    return true;
}

}  // namespace sarnox
