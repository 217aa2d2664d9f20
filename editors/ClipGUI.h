// ClipGUI: the clip module's editor, two fields for the whole-number bounds it keeps its input between.
#pragma once

#include "editors/BoundsEditor.h"

namespace sarnox {

/// The editor of a Clip: the bound fields of BoundsEditor, labelled with the
/// module's parameter names, shown with the parameters' precision.
/// GUI thread, apart from onParameterChanged (ModuleEditor).
class ClipGUI : public BoundsEditor {
public:
    ClipGUI(Gizmol& module, const Geometry& rect) : BoundsEditor(module, rect) {}
};

}  // namespace sarnox
