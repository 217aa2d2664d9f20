// Where the patchbay's hover texts go: a test's sink, else the installed shell.
#include "patchbay/HoverStatus.h"

#include "patchbay/PatchbayShell.h"

namespace sarnox {

namespace {

std::function<void(const std::string&)>& sinkSlot() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void showHoverText(const std::string& text) {
    if (sinkSlot()) {
        sinkSlot()(text);
        return;
    }
    PatchbayShell::current().showHoverText(text);
}

std::function<void(const std::string&)> setHoverTextSink(std::function<void(const std::string&)> sink) {
    auto previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

}  // namespace sarnox
