// The main window's status text, reached from below the GUI.
#include "platform/StatusText.h"

#include <utility>

namespace sarnox {

namespace {
StatusText::Sink& installedSink() {
    static StatusText::Sink sink;
    return sink;
}
}  // namespace

StatusText::Sink StatusText::install(Sink sink) { return std::exchange(installedSink(), std::move(sink)); }

void StatusText::show(const std::string& text) {
    if (installedSink()) installedSink()(text);
}

}  // namespace sarnox
