// LayoutReadScope: one shared record of the read under way on the GUI thread.
#include "factory/LayoutReadScope.h"

#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

struct ReadState {
    int scopes = 0;
    int depth = 0;
    std::size_t modules = 0;
    bool exhausted = false;
    std::size_t budget = LayoutReadScope::kDefaultModuleBudget;
};

ReadState& state() {
    static ReadState read;
    return read;
}

}  // namespace

LayoutReadScope::LayoutReadScope() : outermost_(state().scopes == 0) {
    ReadState& read = state();
    if (outermost_) {
        read.depth = 0;
        read.modules = 0;
        read.exhausted = false;
    }
    ++read.scopes;
}

LayoutReadScope::~LayoutReadScope() { --state().scopes; }

bool LayoutReadScope::exhausted() { return state().exhausted; }

bool LayoutReadScope::enterGroup() {
    ReadState& read = state();
    if (read.depth >= kMaxGroupDepth) return false;
    ++read.depth;
    return true;
}

void LayoutReadScope::leaveGroup() {
    ReadState& read = state();
    if (read.depth > 0) --read.depth;
}

void LayoutReadScope::countModule() {
    ReadState& read = state();
    if (read.scopes == 0) return;  // nothing read from outside text
    if (++read.modules > read.budget) {
        read.exhausted = true;
        throw LayoutBudgetExceeded(budgetMessage());
    }
}

std::string LayoutReadScope::budgetMessage() {
    return tr("The layout would hold more than ") + formatUnsigned(state().budget) +
           tr(" modules, counting those of the group files and voices inside it; it is not read.");
}

void LayoutReadScope::setModuleBudgetForTests(std::size_t budget) {
    state().budget = budget == 0 ? kDefaultModuleBudget : budget;
}

}  // namespace sarnox
