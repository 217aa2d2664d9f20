// The window toolkit's open-file dialog behind OpenFilesDialog.
#pragma once

#include "app/OpenFilesDialog.h"

namespace sarnox {

/// The toolkit's file dialog for opening existing files. GUI thread.
class WxOpenFilesDialog : public OpenFilesDialog {
public:
    bool show(wxWindow* parent, const OpenFilesRequest& request, OpenFilesAnswer& answer) override;
};

}  // namespace sarnox
