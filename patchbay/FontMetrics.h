// How wide a text is in the patchbay's main font (bodies size themselves by it).
#pragma once

#include <string>

namespace sarnox {

/// The advance of a text in a font, in scene units. GUI thread.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float advance(const std::string& text) const = 0;
};

}  // namespace sarnox
