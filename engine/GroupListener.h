// The interface of objects told when a group gains or loses a child.
#pragma once

namespace sarnox {

class Gizmol;
class GizmolGroup;

/// What a group listener hears: the child that came or went and its group.
struct GroupEvent {
    Gizmol* child = nullptr;
    GizmolGroup* group = nullptr;
};

/// Told about the children a group adds and removes (the patchbay adds and
/// removes the drawn bodies). Called on the GUI thread, with the engine lock
/// held by the group's edit.
class GroupListener {
public:
    virtual ~GroupListener() = default;

    /// A child was added; it is in the group already. GUI thread; caller holds the engine lock.
    virtual void childAdded(const GroupEvent& event) = 0;

    /// A child was taken out; it is no longer in the group and has no parent.
    /// GUI thread; caller holds the engine lock.
    virtual void childRemoved(const GroupEvent& event) = 0;
};

}  // namespace sarnox
