// The interface of whoever wants to hear every rename of a named object.
#pragma once

#include <string>

namespace sarnox {

class NamedObject;

/// Hears every rename of every NamedObject once registered with the
/// NameChangeRegistry.
class NameChangeListener {
public:
    /// Called after the object took its new name; the engine lock is not held
    /// (the listener may take it). GUI thread; takes no lock.
    virtual void nameChanged(NamedObject* object, const std::string& oldName, const std::string& newName) = 0;

    virtual ~NameChangeListener() = default;
};

}  // namespace sarnox
