// The base of everything with a display name whose renaming others must hear about.
#pragma once

#include <string>
#include <utility>

namespace sarnox {

/// An object with a display name: parameters, modules, tempo sources.
///
/// Renaming tells every listener of the NameChangeRegistry (the parameter-link
/// window renames its tree entries). The name starts empty.
class NamedObject {
public:
    NamedObject() = default;
    /// Starts with a name, telling nobody (the object is not known to anyone yet).
    explicit NamedObject(std::string name) : name_(std::move(name)) {}
    virtual ~NamedObject() = default;
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;

    /// The display name. The processing thread may read it inside a block,
    /// because it only changes under the engine lock. Any thread; lock-free.
    virtual const std::string& getName() const { return name_; }

    /// Stores a new name and tells every registered name-change listener the
    /// object, the old and the new name; a name equal to the current one
    /// changes nothing and tells nobody. The name is stored under the engine
    /// lock; the listeners are called after it is released.
    /// GUI thread; takes the engine lock.
    virtual void setName(const std::string& name);

private:
    std::string name_;
};

}  // namespace sarnox
