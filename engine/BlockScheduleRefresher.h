// The GUI-idle task that brings the compiled block schedules up to the graph after edits.
#pragma once

#include <cstdint>

#include "engine/GuiIdleListener.h"

namespace sarnox {

/// Refreshes the block schedules (Gizmol::refreshBlockSchedules) in the GUI
/// thread's idle time whenever the graph version moved since the last refresh,
/// so that pulls go back to their flat schedules soon after an edit.
/// DeviceManager::init registers the program's one refresher.
class BlockScheduleRefresher : public GuiIdleListener {
public:
    /// The program's refresher. GUI thread; takes no lock.
    static BlockScheduleRefresher& instance();

    /// Refreshes when the graph changed since the last call. GUI thread; takes the engine lock.
    void onGuiIdle() override;

private:
    std::uint64_t refreshedVersion_ = 0;
};

}  // namespace sarnox
