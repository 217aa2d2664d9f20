// The default operations of a module factory.
#include "factory/GizmolFactory.h"

#include "engine/Gizmol.h"

namespace sarnox {

GizmolFactory::~GizmolFactory() = default;

void GizmolFactory::rescan() {}

void GizmolFactory::rebuildCatalog() {}

}  // namespace sarnox
