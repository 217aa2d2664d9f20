// What the parameter pool and the parameter-link window need to know of a group.
#pragma once

#include <vector>

namespace sarnox {

class ParameterSource;

/// A group of modules as the parameter pool walks it. The module group
/// implements it beside being a ParameterSource; a child that implements it
/// too is a nested group and is walked in turn.
class ParameterSourceGroup {
public:
    virtual ~ParameterSourceGroup() = default;

    /// The group's own parameters and links (the group is a ParameterSource).
    /// GUI thread; takes no lock.
    virtual ParameterSource& groupSource() = 0;
    /// False for the root group of the layout, whose own parameters are never
    /// offered for linking. GUI thread; takes no lock.
    virtual bool hasParentGroup() const = 0;
    /// Appends the modules inside the group, in the group's child order.
    /// GUI thread; takes no lock.
    virtual void getChildSources(std::vector<ParameterSource*>& out) const = 0;
};

}  // namespace sarnox
