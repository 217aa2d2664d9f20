// One drawn object of the patchbay's selection as the selection writer sees it: a module's body, a cable, or other.
#pragma once

#include "engine/LinkDescription.h"

namespace sarnox {

class Gizmol;

/// The patchbay hands its selection to XMLSerializer::writeSelection as a list
/// of these, in selection order: a body stands for its module, a cable for the
/// link it draws; every other drawn object is passed over.
struct SelectedObject {
    enum class Kind { Body, Cable, Other };

    Kind kind = Kind::Other;
    Gizmol* module = nullptr;  ///< the body's module (not owned); null for other kinds
    LinkDescription link;      ///< the cable's link

    static SelectedObject body(Gizmol* module) { return SelectedObject{Kind::Body, module, {}}; }
    static SelectedObject cable(const LinkDescription& link) { return SelectedObject{Kind::Cable, nullptr, link}; }
    static SelectedObject other() { return SelectedObject{}; }
};

}  // namespace sarnox
