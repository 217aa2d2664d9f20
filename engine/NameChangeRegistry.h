// The process-wide list of listeners that hear every rename.
#pragma once

#include <string>
#include <vector>

#include "engine/Singleton.h"

namespace sarnox {

class NamedObject;
class NameChangeListener;

/// Every NameChangeListener of the program, in the order they registered.
///
/// The listeners are not owned. A listener removed while a rename is being
/// announced leaves an empty entry behind, so the walk in progress stays
/// valid; the next announcement drops empty entries as it meets them.
class NameChangeRegistry : public Singleton<NameChangeRegistry> {
public:
    /// Appends a listener; null is ignored, duplicates are not checked.
    /// GUI thread; takes no lock.
    void addListener(NameChangeListener* listener);

    /// Removes the first entry equal to the listener (during an announcement
    /// it is emptied instead). GUI thread; takes no lock.
    void removeListener(NameChangeListener* listener);

    /// Forgets every listener without deleting any (at exit).
    /// GUI thread; takes no lock.
    void clear();

    /// Tells every listener, front to back, that the object was renamed;
    /// empty entries are erased on the way. GUI thread; takes no lock.
    void announce(NamedObject* object, const std::string& oldName, const std::string& newName);

    /// Number of entries, empty ones included. GUI thread; takes no lock.
    std::size_t size() const { return listeners_.size(); }

private:
    friend class Singleton<NameChangeRegistry>;
    NameChangeRegistry() = default;

    std::vector<NameChangeListener*> listeners_;
    int announcing_ = 0;  // nesting depth of announce()
};

}  // namespace sarnox
