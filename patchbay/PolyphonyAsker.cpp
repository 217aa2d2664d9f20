// The installed asker of polyphony settings.
#include "patchbay/PolyphonyAsker.h"

namespace sarnox {

namespace {

PolyphonyAsker* installedAsker = nullptr;

}  // namespace

PolyphonyAsker* PolyphonyAsker::install(PolyphonyAsker* asker) {
    PolyphonyAsker* previous = installedAsker;
    installedAsker = asker;
    return previous;
}

void PolyphonyAsker::uninstall(PolyphonyAsker* asker) {
    if (installedAsker == asker) installedAsker = nullptr;
}

PolyphonyAsker* PolyphonyAsker::installed() { return installedAsker; }

}  // namespace sarnox
