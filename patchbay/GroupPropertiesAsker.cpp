// The installed asker of group properties.
#include "patchbay/GroupPropertiesAsker.h"

namespace sarnox {

namespace {

// The one installed asker, not owned; null means none is installed.
GroupPropertiesAsker* installedAsker = nullptr;

}  // namespace

GroupPropertiesAsker* GroupPropertiesAsker::install(GroupPropertiesAsker* asker) {
    GroupPropertiesAsker* previous = installedAsker;
    installedAsker = asker;
    return previous;
}

void GroupPropertiesAsker::uninstall(GroupPropertiesAsker* asker) {
    // A stale uninstall by an asker that was already replaced leaves the newer asker in place.
    if (installedAsker == asker) installedAsker = nullptr;
}

GroupPropertiesAsker* GroupPropertiesAsker::installed() { return installedAsker; }

}  // namespace sarnox
