// The installed parameter dialogs and the stand-in that opens nothing.
#include "patchbay/ParameterDialogs.h"

namespace sarnox {

namespace {

/// Opens nothing: no shell above the patchbay.
class NoParameterDialogs : public ParameterDialogs {
public:
    void learnParameter(wxWindow*, Parameter&, MIDICCSource&) override {}
    void editExportedParameters(wxWindow*, GizmolGroup&) override {}
};

NoParameterDialogs noDialogs;
ParameterDialogs* installedDialogs = nullptr;

}  // namespace

ParameterDialogs* ParameterDialogs::install(ParameterDialogs* dialogs) {
    ParameterDialogs* previous = installedDialogs;
    installedDialogs = dialogs;
    return previous;
}

void ParameterDialogs::uninstall(ParameterDialogs* dialogs) {
    if (installedDialogs == dialogs) installedDialogs = nullptr;
}

ParameterDialogs* ParameterDialogs::installed() { return installedDialogs; }

ParameterDialogs& ParameterDialogs::current() { return installedDialogs ? *installedDialogs : noDialogs; }

}  // namespace sarnox
