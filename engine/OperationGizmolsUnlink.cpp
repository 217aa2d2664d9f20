// Submitting the unlink command.
#include "engine/OperationGizmolsUnlink.h"

#include "engine/LinkCommandSubmitter.h"

namespace sarnox {

bool OperationGizmolsUnlink::execute() { return commands_.submitUnlink(group_, link_); }

}  // namespace sarnox
