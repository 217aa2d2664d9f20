// The installed editor factory.
#include "engine/GizmolEditorFactory.h"

#include <atomic>

namespace sarnox {

namespace {
// Holds the factory pointer without owning it; it starts null, so installed() returns null until
// install() runs.
std::atomic<GizmolEditorFactory*> installedFactory{nullptr};
}

// Replaces any earlier factory without deleting it; passing null removes it.
void GizmolEditorFactory::install(GizmolEditorFactory* factory) { installedFactory.store(factory); }

GizmolEditorFactory* GizmolEditorFactory::installed() { return installedFactory.load(); }

}  // namespace sarnox
