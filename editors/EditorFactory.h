// EditorFactory: the GUI's maker of module editors, installed at start-up as the engine's GizmolEditorFactory.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/GizmolEditorFactory.h"

namespace sarnox {

/// Makes the generic editor for modules of GUI kind Generic and, for kind
/// Own, the plug-in editor window for plug-in modules (makeVstEditor) or the
/// editor registered for the module's type id (none registered: no editor).
/// GUI thread.
class EditorFactory : public GizmolEditorFactory {
public:
    /// Makes a module's own editor from the module and its editor rectangle.
    using Maker = std::function<std::unique_ptr<GizmolGUI>(Gizmol& module)>;

    std::unique_ptr<GizmolGUI> createEditor(Gizmol& module) override;

    /// Registers the editor of modules of this type id with GUI kind Own
    /// (a second registration replaces the first).
    void registerOwnEditor(const std::string& typeId, Maker maker);

    /// The program's factory (made on first use).
    static EditorFactory& instance();

private:
    std::map<std::string, Maker> ownEditors_;
};

}  // namespace sarnox
