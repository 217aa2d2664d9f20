// The formula modules' common part: parameter, channel names, compiling and the hand-over to the blocks.
//
// Implementation notes: a block loads the compiled formula once, at its start, and holds the engine
// lock to its end; the GUI thread swaps the pointer under the same lock, so after the swap no block
// can still be inside the old formula, which is then freed outside the lock. Compiling (parsing,
// allocating, calling the bound routines once) never happens on the processing thread: a change
// arriving in a block only raises compilePending_, which the next GUI idle serves.
#include "modules/FormulaModule.h"

#include <cstring>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

FormulaModule::FormulaModule(const char* typeId, const char* namePrefix) {
    setType(typeId);
    namePrefix_ = namePrefix;
    channelCounts_.sampleIn = inputCount;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, FormulaParameter, tr("f(x,y,z)="), std::string("x+y+z"),
                                             ParameterWidget::TextBox, false, "", ParameterCurve::Linear));
    GuiIdleGenerator::instance().addListener(this);
}

FormulaModule::~FormulaModule() {
    if (GuiIdleGenerator* generator = GuiIdleGenerator::existingInstance()) generator->removeListener(this);
    delete current_.exchange(nullptr, std::memory_order_acq_rel);
}

bool FormulaModule::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, tr("Variable x input"));
    setChannelLongName(true, 1, tr("Variable y input"));
    setChannelLongName(true, 2, tr("Variable z input"));
    setChannelLongName(false, 0, tr("Function Output"));
    parameterChanged(-1);
    return true;
}

void FormulaModule::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id != -1 && id != FormulaParameter) return;
    if (EngineLock::isProcessingBlock()) {
        compilePending_.store(true, std::memory_order_release);
        return;
    }
    compilePending_.store(false, std::memory_order_release);
    compileFormula();
}

void FormulaModule::onGuiIdle() {
    if (compilePending_.exchange(false, std::memory_order_acq_rel)) compileFormula();
    if (!pendingReport_.empty()) {
        const std::string text = std::move(pendingReport_);
        pendingReport_.clear();
        UserNotifier::error(tr(errorTitle), text);
    }
}

void FormulaModule::compileFormula() {
    std::string text;
    Parameter* parameter = getParameter(FormulaParameter);
    if (!parameter || !parameter->getString(text)) return;

    // Prepare
    auto compiled = std::make_unique<Compiled>();
    FormulaError error;
    compiled->formula = Formula::compile(text, error, bindingsFor(*compiled));
    if (!compiled->formula) {
        logLine(error.text);
        pendingReport_ = error.text;
        commitFormula(nullptr);
        return;
    }
    // Commit and retire, then take the formula's name
    commitFormula(std::move(compiled));
    setName(text);
}

void FormulaModule::commitFormula(std::unique_ptr<Compiled> compiled) {
    Compiled* retired = nullptr;
    {
        EngineLockGuard lock;
        retired = current_.load(std::memory_order_relaxed);
        if (retired) std::memcpy(carriedHistories_, retired->histories, sizeof carriedHistories_);
        if (compiled) std::memcpy(compiled->histories, carriedHistories_, sizeof carriedHistories_);
        current_.store(compiled.release(), std::memory_order_release);
    }
    delete retired;
}

void FormulaModule::clearOutputs() {
    Gizmol::clearOutputs();
    std::memset(carriedHistories_, 0, sizeof carriedHistories_);
    if (Compiled* compiled = current_.load(std::memory_order_acquire)) {
        std::memset(compiled->histories, 0, sizeof compiled->histories);
    }
}

void FormulaModule::firstInputLinked(std::uint16_t channelId) {
    if (channelId < inputCount) linked_[channelId].store(true, std::memory_order_relaxed);
}

void FormulaModule::lastInputUnlinked(std::uint16_t channelId) {
    if (channelId < inputCount) linked_[channelId].store(false, std::memory_order_relaxed);
}

}  // namespace sarnox
