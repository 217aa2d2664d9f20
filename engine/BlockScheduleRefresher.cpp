// The GUI-idle task that refreshes the block schedules.
#include "engine/BlockScheduleRefresher.h"

#include "engine/Gizmol.h"

namespace sarnox {

BlockScheduleRefresher& BlockScheduleRefresher::instance() {
    static BlockScheduleRefresher refresher;
    return refresher;
}

void BlockScheduleRefresher::onGuiIdle() {
    const std::uint64_t version = Gizmol::graphVersion();
    if (version == refreshedVersion_) return;
    Gizmol::refreshBlockSchedules();
    refreshedVersion_ = version;
}

}  // namespace sarnox
