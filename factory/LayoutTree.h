// Walking what a layout file holds: the modules inside a group, polyphony adapters included.
#pragma once

#include <unordered_set>
#include <vector>

namespace sarnox {

class Gizmol;
class GizmolGroup;
class PolyphonyAdapterXml;
class SyncSource;

/// The polyphony-adapter side of a module, or null when it is none.
PolyphonyAdapterXml* asPolyphonyAdapter(Gizmol& module);
const PolyphonyAdapterXml* asPolyphonyAdapter(const Gizmol& module);

/// The module a tempo source is part of (a tempo-source module, or the
/// module with the source's owner id), or null.
Gizmol* moduleOfSyncSource(SyncSource* source);

/// The modules a layout file writes inside a group, in the order it writes
/// them: each child in child order, followed at once by what lies inside it
/// (a nested group's modules, a polyphony adapter's voice 0 and what lies
/// inside that). The group itself is not inside itself; voices other than
/// voice 0 are not written and are not listed.
class LayoutTree {
public:
    explicit LayoutTree(const GizmolGroup& root);

    /// The modules in writing order. GUI thread; takes no lock.
    const std::vector<Gizmol*>& modules() const { return modules_; }

    /// True when the module lies inside the root, at any depth. GUI thread; takes no lock.
    bool contains(const Gizmol* module) const { return set_.count(module) != 0; }

private:
    void collect(const GizmolGroup& group, int depth);
    void collectMember(Gizmol& member, int depth);

    std::vector<Gizmol*> modules_;
    std::unordered_set<const Gizmol*> set_;
};

}  // namespace sarnox
