// Renaming a named object and announcing it.
#include "engine/NamedObject.h"

#include "engine/EngineLock.h"
#include "engine/NameChangeRegistry.h"

namespace sarnox {

void NamedObject::setName(const std::string& name) {
    if (name == name_) return;
    std::string oldName = name_;
    {
        EngineLockGuard guard;
        name_ = name;
    }
    NameChangeRegistry::instance().announce(this, oldName, name);
}

}  // namespace sarnox
