// The process-wide flag that lets the patchbay draw and pick its scene.
#pragma once

#include <atomic>

namespace sarnox {

/// Set while the document holds a layout the patchbay may draw; cleared while
/// a layout is torn down. GUI thread (read by the patchbay's drawing).
extern std::atomic<bool> drawingEnabled;

}  // namespace sarnox
