// The broadcaster that calls every NonGuiIdleListener from the main window's refresh timer.
#pragma once

#include "engine/IdleBroadcaster.h"
#include "engine/NonGuiIdleListener.h"
#include "engine/Singleton.h"

namespace sarnox {

/// Calls NonGuiIdleListener::idle on every registered listener at each tick of
/// the main window's refresh timer (idle()); the list rules are IdleBroadcaster's.
class NonGuiIdleGenerator : public Singleton<NonGuiIdleGenerator>,
                            public IdleBroadcaster<NonGuiIdleListener, &NonGuiIdleListener::idle> {
private:
    friend class Singleton<NonGuiIdleGenerator>;
    NonGuiIdleGenerator() = default;
};

}  // namespace sarnox
