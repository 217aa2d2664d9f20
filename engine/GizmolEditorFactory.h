// The interface through which modules get their editor windows from the GUI.
#pragma once

#include <memory>

#include "engine/GizmolGUI.h"

namespace sarnox {

class Gizmol;

/// Makes module editors. The application installs one at start-up (the
/// generic editor for modules of GUI kind Generic, the module's own editor for
/// kind Own); until one is installed, and in programs without a GUI, modules
/// simply have no editor.
class GizmolEditorFactory {
public:
    virtual ~GizmolEditorFactory() = default;

    /// A new editor for the module, built from the module and its editor
    /// rectangle (Gizmol::getGuiRect); null when the module gets none.
    /// GUI thread; takes no lock.
    virtual std::unique_ptr<GizmolGUI> createEditor(Gizmol& module) = 0;

    /// Installs the factory modules use (not owned; null: none).
    /// GUI thread; takes no lock.
    static void install(GizmolEditorFactory* factory);

    /// The installed factory, or null. GUI thread; takes no lock.
    static GizmolEditorFactory* installed();
};

}  // namespace sarnox
