// The reports of one plug-in module: each distinct text logged once, optionally shown as the status text.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/GuiIdleListener.h"
#include "engine/StatusTextSlot.h"

namespace sarnox {

/// A plug-in module reports its plug-in's misbehaviour from the GUI thread,
/// from the processing thread (inside a block) and from the plug-in's own
/// threads (through the host callback). Each distinct text is written once
/// per module as "VST: <prefix> <text>": through ProcessingLog inside a
/// block, straight to the log elsewhere. A report meant for the status bar is
/// shown at once on the GUI thread; from any other thread it waits in a slot
/// that the next GUI idle broadcast hands to StatusText (a text that finds
/// the slot busy is not shown; it is logged all the same).
///
/// Which texts were written is kept as a fixed table of text hashes with
/// atomic entries, so every thread checks and records without locking or
/// allocating. Registers with the GuiIdleGenerator when made and leaves it
/// when destroyed; as a member of its module it goes before the module's bases.
class PluginReports : public GuiIdleListener {
public:
    /// guiWork runs at every GUI idle broadcast after the status slot (the
    /// module applies what other threads asked for); may be empty.
    /// GUI thread; takes the engine lock.
    explicit PluginReports(std::function<void()> guiWork = {});
    /// GUI thread; takes the engine lock.
    ~PluginReports() override;
    PluginReports(const PluginReports&) = delete;
    PluginReports& operator=(const PluginReports&) = delete;

    /// Writes the report unless this text was written before; true when it
    /// was written now. Any thread; lock-free (does not allocate inside a block).
    bool report(const char* prefix, bool toStatus, const char* text);

    /// Hands a waiting status text to StatusText, then runs the GUI work.
    /// GUI thread; takes no lock.
    void onGuiIdle() override;

private:
    static constexpr std::size_t kTableSize = 256;
    bool remember(std::uint64_t hash);

    std::array<std::atomic<std::uint64_t>, kTableSize> written_{};
    StatusTextSlot statusSlot_;
    std::function<void()> guiWork_;
};

}  // namespace sarnox
