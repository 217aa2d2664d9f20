// A named tool frame standing in for a tool window that is still to come (palette, group manager, parameter links).
#pragma once

#include <string>

#include <wx/frame.h>

namespace sarnox {

/// A tool frame with its window name and title that says what it will hold.
/// It restores its place in its constructor, saves it in its destructor, and
/// hides instead of closing. GUI thread.
class PlaceholderToolFrame : public wxFrame {
public:
    PlaceholderToolFrame(wxWindow* parent, const std::string& title, const wxPoint& position, const wxSize& size,
                         long style, const std::string& windowName);
    ~PlaceholderToolFrame() override;

private:
    void onClose(wxCloseEvent& event);
};

}  // namespace sarnox
