// The broadcaster that calls every GuiIdleListener every time the GUI thread's event loop goes idle.
#pragma once

#include "engine/GuiIdleListener.h"
#include "engine/IdleBroadcaster.h"
#include "engine/Singleton.h"

namespace sarnox {

/// Calls GuiIdleListener::onGuiIdle on every registered listener every time
/// the GUI thread's event loop goes idle (idle()); the list rules are
/// IdleBroadcaster's.
class GuiIdleGenerator : public Singleton<GuiIdleGenerator>,
                         public IdleBroadcaster<GuiIdleListener, &GuiIdleListener::onGuiIdle> {
private:
    friend class Singleton<GuiIdleGenerator>;
    GuiIdleGenerator() = default;
};

}  // namespace sarnox
