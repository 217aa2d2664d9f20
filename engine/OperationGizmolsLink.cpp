// Submitting the link command.
#include "engine/OperationGizmolsLink.h"

#include "engine/LinkCommandSubmitter.h"

namespace sarnox {

bool OperationGizmolsLink::execute() { return commands_.submitLink(group_, link_); }

}  // namespace sarnox
