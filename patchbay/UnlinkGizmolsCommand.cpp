/*
 * Removes one link from a group, together with its cable in any scene showing that group, and puts
 * both back on Undo. The group is looked up again by id each time, so a vanished group makes
 * either step return false.
 */
#include "patchbay/UnlinkGizmolsCommand.h"

#include "engine/GizmolGroup.h"
#include "patchbay/Scene.h"

namespace sarnox {

UnlinkGizmolsCommand::UnlinkGizmolsCommand(GizmolGroup& group, const LinkDescription& link, Patchbay* patchbay)
    : CommandBase("Unlink gizmols", patchbay), groupId_(group.getId()), link_(link) {}

bool UnlinkGizmolsCommand::Do() {
    doPrologue();
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;
    // The cable goes while the link is still in the group. The scene is refreshed even when the
    // group held no such link.
    if (Scene* scene = sceneShowing(group)) scene->removeCable(link_);
    const bool removed = group->removeLink(link_);
    refresh();
    return removed;
}

bool UnlinkGizmolsCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* group = findGroup(groupId_);
    // The cable is re-made only after the group has accepted the link again.
    if (!group || !group->addLink(link_)) return false;
    if (Scene* scene = sceneShowing(group)) scene->addCable(link_);
    refresh();
    return true;
}

}  // namespace sarnox
