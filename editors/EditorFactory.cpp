// The GUI's maker of module editors.
#include "editors/EditorFactory.h"

#include <utility>

#include "editors/GUIGeneric.h"
#include "editors/VSTGui.h"
#include "engine/Gizmol.h"
#include "vst/GizmolVST.h"

namespace sarnox {

std::unique_ptr<GizmolGUI> EditorFactory::createEditor(Gizmol& module) {
    switch (module.getGuiKind()) {
    case GuiKind::Generic:
        return std::make_unique<GUIGeneric>(module, module.getGuiRect());
    case GuiKind::Own: {
        // A plug-in module's type id is its plug-in's: plug-in modules are known by their class.
        if (auto* plugin = dynamic_cast<GizmolVST*>(&module)) return makeVstEditor(*plugin);
        auto found = ownEditors_.find(module.getType());
        return found == ownEditors_.end() ? nullptr : found->second(module);
    }
    case GuiKind::None:
        break;
    }
    return nullptr;
}

void EditorFactory::registerOwnEditor(const std::string& typeId, Maker maker) {
    ownEditors_[typeId] = std::move(maker);
}

EditorFactory& EditorFactory::instance() {
    static EditorFactory factory;
    return factory;
}

}  // namespace sarnox
