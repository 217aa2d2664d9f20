// The reports of one plug-in module.
#include "vst/PluginReports.h"

#include <cstdio>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/ProcessingLog.h"
#include "platform/GuiThread.h"
#include "platform/Log.h"
#include "platform/StatusText.h"

namespace sarnox {

namespace {

// FNV-1a over the text; 0 marks an empty table entry, so no hash is 0.
std::uint64_t textHash(const char* text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char* c = text; *c; ++c) {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 1099511628211ull;
    }
    return hash ? hash : 1;
}

}  // namespace

PluginReports::PluginReports(std::function<void()> guiWork) : guiWork_(std::move(guiWork)) {
    GuiIdleGenerator::instance().addListener(this);
}

PluginReports::~PluginReports() { GuiIdleGenerator::instance().removeListener(this); }

// Open addressing with linear probing. Hash 515 starts at slot 3 (515 % 256) and goes on to 4, 5
// and so on, wrapping from 255 to 0. A compare-exchange claims an empty slot, so two threads never
// both take the same slot.
bool PluginReports::remember(std::uint64_t hash) {
    std::size_t slot = hash % kTableSize;
    for (std::size_t probe = 0; probe < kTableSize; ++probe, slot = (slot + 1) % kTableSize) {
        std::uint64_t seen = written_[slot].load(std::memory_order_acquire);
        if (seen == 0 &&
            written_[slot].compare_exchange_strong(seen, hash, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
        // When the exchange fails, seen holds what another thread stored there, so this check also
        // catches the same text recorded at the same moment. Distinct texts that share a hash
        // count as one text.
        if (seen == hash) return false;
    }
    // A module with more distinct texts than the table holds: write them all.
    return true;
}

bool PluginReports::report(const char* prefix, bool toStatus, const char* text) {
    if (!text) return false;
    if (!remember(textHash(text))) return false;
    char line[StatusTextSlot::capacity];
    // The stack buffer cuts the text to the status slot's capacity and allocates nothing, which
    // the processing-block branch below relies on.
    std::snprintf(line, sizeof line, "VST: %s %s", prefix ? prefix : "", text);
    if (EngineLock::isProcessingBlock()) {
        ProcessingLog::logText(line);
        if (toStatus) statusSlot_.tryPost(line);
        return true;
    }
    // Outside a block the whole text is built, so the log and a status shown on the GUI thread are
    // not cut. A post from another thread still carries the cut line.
    const std::string whole = std::string("VST: ") + (prefix ? prefix : "") + " " + text;
    logLine(whole);
    if (toStatus) {
        if (GuiThread::isCurrent())
            StatusText::show(whole);
        else
            statusSlot_.tryPost(line);
    }
    return true;
}

void PluginReports::onGuiIdle() {
    std::string text;
    if (statusSlot_.take(text)) StatusText::show(text);
    // The status slot is emptied before the module's work runs, and an empty guiWork is skipped.
    if (guiWork_) guiWork_();
}

}  // namespace sarnox
