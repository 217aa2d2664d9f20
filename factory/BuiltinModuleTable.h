// The table of built-in module types: palette folders, type ids, display names and constructors.
#pragma once

#include <memory>
#include <vector>

namespace sarnox {

class Gizmol;

/// Makes one complete, uninitialised module of a built-in type.
using GizmolMaker = std::unique_ptr<Gizmol> (*)();

/// One built-in module type.
struct BuiltinModuleRow {
    /// The palette folders, each followed by one TAB ("Building Blocks\tOscillators\t").
    const char* folders;
    /// The type id the module carries and layouts store.
    const char* typeId;
    /// The palette label, also the last part of the display path.
    const char* displayName;
    /// Makes the module; null while the module class is not part of the
    /// program yet (the row is then left out of the catalog and not created).
    GizmolMaker make;
};

/// The built-in types in palette order.
const std::vector<BuiltinModuleRow>& builtinModuleTable();

}  // namespace sarnox
