// Naming a module after the operation chosen on it, always on the GUI thread.
#pragma once

#include <atomic>

#include "engine/GuiIdleListener.h"

namespace sarnox {

class Gizmol;

/// Names a module after its chosen operation ("+", "Sqrt", "ms to samples").
///
/// A choice made outside a block (an editor, a dialog) renames at once. A choice
/// that arrives during a block (a parameter link, the parameter modulator) only
/// records the operation: renaming allocates, looks the text up in the
/// translation catalog and tells the name-change listeners, so it follows at
/// the next GUI idle. The helper is a GUI idle listener for the module's whole
/// life; a module owns one as a member.
class DeferredRename : public GuiIdleListener {
public:
    /// The rename text of an operation, untranslated; null for an operation
    /// outside the module's table (the module then keeps its name).
    using TextOf = const char* (*)(int operation);

    /// Registers with the GuiIdleGenerator. GUI thread; takes the engine lock.
    DeferredRename(Gizmol& module, TextOf textOf);

    /// Leaves the GuiIdleGenerator. GUI thread; takes the engine lock.
    ~DeferredRename() override;

    DeferredRename(const DeferredRename&) = delete;
    DeferredRename& operator=(const DeferredRename&) = delete;

    /// Renames the module after the operation: at once outside a block (a
    /// rename still waiting is dropped), at the next GUI idle during one.
    /// Processing thread only; does not allocate (the GUI thread calls it too,
    /// and then it renames).
    void request(int operation);

    /// Carries out a rename recorded during a block. GUI thread; takes no lock.
    void onGuiIdle() override;

    /// True while a rename waits for the GUI thread. Any thread; lock-free.
    bool isPending() const { return pending_.load(std::memory_order_acquire) != noRename; }

private:
    static constexpr int noRename = -1;

    void rename(int operation);

    Gizmol& module_;
    TextOf textOf_;
    std::atomic<int> pending_{noRename};
};

}  // namespace sarnox
