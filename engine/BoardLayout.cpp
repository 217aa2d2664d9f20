// The layout's root group.
#include "engine/BoardLayout.h"

#include <utility>

namespace sarnox {

BoardLayout::BoardLayout() : root_(std::make_unique<GizmolGroup>()) {}

// A null argument becomes a new empty group, so a layout built here always starts with a root.
BoardLayout::BoardLayout(std::unique_ptr<GizmolGroup> root)
    : root_(root ? std::move(root) : std::make_unique<GizmolGroup>()) {}

BoardLayout::~BoardLayout() = default;

std::unique_ptr<GizmolGroup> BoardLayout::setRootGroup(std::unique_ptr<GizmolGroup> root) {
    // The old root is moved out first so it can be handed back; unlike the constructor, a null
    // root is stored as given.
    std::unique_ptr<GizmolGroup> previous = std::move(root_);
    root_ = std::move(root);
    return previous;
}

std::unique_ptr<GizmolGroup> BoardLayout::takeRootGroup() { return std::move(root_); }

}  // namespace sarnox
