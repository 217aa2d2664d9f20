/*
 * Adds one link to a group held by unique id and mirrors it as a cable in the scene showing that
 * group; Undo takes both away, and each way refreshes the patchbay afterwards.
 */
#include "patchbay/LinkGizmolsCommand.h"

#include "engine/GizmolGroup.h"
#include "patchbay/Cable.h"
#include "patchbay/Scene.h"

namespace sarnox {

LinkGizmolsCommand::LinkGizmolsCommand(GizmolGroup& group, const LinkDescription& link, Patchbay* patchbay)
    : CommandBase("Link gizmols", patchbay), groupId_(group.getId()), link_(link) {}

bool LinkGizmolsCommand::Do() {
    doPrologue();
    GizmolGroup* group = findGroup(groupId_);
    // The cable is added only after the group accepts the link, so a refused link leaves the scene
    // unchanged.
    if (!group || !group->addLink(link_)) return false;
    if (Scene* scene = sceneShowing(group)) scene->addCable(link_);
    refresh();
    return true;
}

bool LinkGizmolsCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* group = findGroup(groupId_);
    if (!group) return false;
    // The result of removeLink is not checked, so Undo answers true even when the link was already
    // gone.
    group->removeLink(link_);
    if (Scene* scene = sceneShowing(group)) scene->removeCable(link_);
    refresh();
    return true;
}

}  // namespace sarnox
