// The open-file dialog of the tool windows, behind an interface so that tests can answer it.
#pragma once

#include <string>
#include <vector>

class wxWindow;

namespace sarnox {

/// What an open-file dialog shows.
struct OpenFilesRequest {
    std::string title;
    /// The folder the dialog starts in (empty: the toolkit's choice).
    std::string folder;
    /// The toolkit's wildcard: "description|pattern" pairs joined by "|".
    std::string wildcard;
    /// Several files may be chosen.
    bool multiple = true;
};

/// What the user chose.
struct OpenFilesAnswer {
    /// The chosen paths, in the dialog's order.
    std::vector<std::string> paths;
    /// The folder the dialog showed when the user confirmed.
    std::string folder;
};

/// A modal open-file dialog. The GUI uses WxOpenFilesDialog; tests put in
/// one that answers from a script. GUI thread.
class OpenFilesDialog {
public:
    virtual ~OpenFilesDialog() = default;

    /// Shows the dialog over the parent; true with the answer when the user
    /// confirmed, false (answer untouched) when the user cancelled.
    virtual bool show(wxWindow* parent, const OpenFilesRequest& request, OpenFilesAnswer& answer) = 0;
};

}  // namespace sarnox
