#include "patchbay/HoverStatus.h"

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/window.h>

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
    auto* frame = dynamic_cast<wxFrame*>(wxWindow::FindWindowByName("TopFrame"));
    if (frame && frame->GetStatusBar()) frame->SetStatusText(wxString::FromUTF8(text), 0);
}

std::function<void(const std::string&)> setHoverTextSink(std::function<void(const std::string&)> sink) {
    auto previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

}  // namespace sarnox
