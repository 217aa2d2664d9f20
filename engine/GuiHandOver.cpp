// GuiHandOver: recording parameter changes on the processing thread and replaying them at GUI idle.
#include "engine/GuiHandOver.h"

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/ParameterSource.h"

namespace sarnox {

// Registering here pairs with the removal in the destructor, so the idle broadcast calls onGuiIdle
// only while this hand-over exists.
GuiHandOver::GuiHandOver(ParameterSource& owner) : owner_(owner) { GuiIdleGenerator::instance().addListener(this); }

GuiHandOver::~GuiHandOver() {
    if (GuiIdleGenerator* generator = GuiIdleGenerator::existingInstance()) generator->removeListener(this);
}

bool GuiHandOver::deferredToGui(int id) {
    if (!EngineLock::isProcessingBlock()) return false;
    // Ids 0 to 62 keep their own bit; any other id (say 70 or -1) shares bit 63, which the replay
    // turns into parameterChanged(-1).
    const int bit = id >= 0 && id < kAllBit ? id : kAllBit;
    // OR-ing bits merges repeated changes of one id into a single replay.
    pending_.fetch_or(std::uint64_t{1} << bit, std::memory_order_release);
    return true;
}

void GuiHandOver::onGuiIdle() {
    // Exchanging with zero takes the ids and clears them in one step, so a change recorded during
    // this replay waits for the next idle.
    std::uint64_t ids = pending_.exchange(0, std::memory_order_acquire);
    if (ids == 0) return;
    if (ids & (std::uint64_t{1} << kAllBit)) {
        owner_.parameterChanged(-1);
        ids &= ~(std::uint64_t{1} << kAllBit);
    }
    // Bit n stands for id n: ids 0b101 call parameterChanged(0), then parameterChanged(2).
    for (int id = 0; ids != 0; ++id, ids >>= 1)
        if (ids & 1u) owner_.parameterChanged(id);
}

}  // namespace sarnox
