// The flag that lets the patchbay draw and pick its scene.
#include "app/DrawingEnabled.h"

namespace sarnox {

std::atomic<bool> drawingEnabled{false};

}  // namespace sarnox
