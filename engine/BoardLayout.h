// A layout: the root group that holds everything placed on the patchbay.
#pragma once

#include <memory>

#include "engine/GizmolGroup.h"

namespace sarnox {

/// Owns the root group of a layout (a group without a parent).
class BoardLayout {
public:
    /// A layout with a new, empty root group. GUI thread; takes the engine lock.
    BoardLayout();

    /// A layout holding the given group as its root (null: a new empty one).
    /// GUI thread; takes no lock.
    explicit BoardLayout(std::unique_ptr<GizmolGroup> root);

    /// Deletes the root group (which must no longer be processed).
    /// GUI thread; takes the engine lock.
    virtual ~BoardLayout();

    BoardLayout(const BoardLayout&) = delete;
    BoardLayout& operator=(const BoardLayout&) = delete;

    /// Holds the given group as the root and hands the previous root back;
    /// dropping the result deletes it, keeping it leaves it alive for the
    /// caller. GUI thread; takes no lock.
    virtual std::unique_ptr<GizmolGroup> setRootGroup(std::unique_ptr<GizmolGroup> root);

    /// Hands the root group over to the caller; the layout then has none.
    /// GUI thread; takes no lock.
    virtual std::unique_ptr<GizmolGroup> takeRootGroup();

    /// The root group, or null after takeRootGroup. GUI thread; takes no lock.
    virtual GizmolGroup* getRootGroup() const { return root_.get(); }

private:
    std::unique_ptr<GizmolGroup> root_;
};

}  // namespace sarnox
