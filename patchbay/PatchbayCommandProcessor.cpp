/*
 * Submits the engine's link and unlink requests as undoable commands on this history, drawing in
 * the registered patchbay if it still exists.
 */
#include "patchbay/PatchbayCommandProcessor.h"

#include "patchbay/LinkGizmolsCommand.h"
#include "patchbay/UnlinkGizmolsCommand.h"

namespace sarnox {

bool PatchbayCommandProcessor::submitLink(GizmolGroup& group, const LinkDescription& link) {
    return Submit(new LinkGizmolsCommand(group, link, patchbay_.get()), true);
}

bool PatchbayCommandProcessor::submitUnlink(GizmolGroup& group, const LinkDescription& link) {
    return Submit(new UnlinkGizmolsCommand(group, link, patchbay_.get()), true);
}

}  // namespace sarnox
