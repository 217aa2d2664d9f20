// CounterGUI: the counter module's editor, two fields for the whole-number bounds it counts between.
#pragma once

#include "editors/BoundsEditor.h"

namespace sarnox {

/// The editor of a Counter: the bound fields of BoundsEditor, labelled with the
/// module's parameter names, shown with the parameters' precision.
/// GUI thread, apart from onParameterChanged (ModuleEditor).
class CounterGUI : public BoundsEditor {
public:
    CounterGUI(Gizmol& module, const Geometry& rect) : BoundsEditor(module, rect) {}
};

}  // namespace sarnox
