// Naming a module after its operation: at once on the GUI thread, handed over from a block.
#include "modules/DeferredRename.h"

#include <string>

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/GuiIdleGenerator.h"
#include "platform/Translation.h"

namespace sarnox {

DeferredRename::DeferredRename(Gizmol& module, TextOf textOf) : module_(module), textOf_(textOf) {
    GuiIdleGenerator::instance().addListener(this);
}

DeferredRename::~DeferredRename() {
    if (GuiIdleGenerator* generator = GuiIdleGenerator::existingInstance()) generator->removeListener(this);
}

void DeferredRename::request(int operation) {
    if (operation < 0) return;  // nothing to name; also keeps the "none" mark free
    if (EngineLock::isProcessingBlock()) {
        pending_.store(operation, std::memory_order_release);
        return;
    }
    pending_.store(noRename, std::memory_order_release);
    rename(operation);
}

void DeferredRename::onGuiIdle() {
    const int operation = pending_.exchange(noRename, std::memory_order_acq_rel);
    if (operation != noRename) rename(operation);
}

void DeferredRename::rename(int operation) {
    const char* text = textOf_(operation);
    // An operation outside the table keeps the name (it is set again unchanged).
    const std::string name = text ? tr(text) : module_.getName();
    module_.setName(name);
}

}  // namespace sarnox
