// Told by the media pool of every file loaded into or unloaded from it.
#pragma once

#include <string>

namespace sarnox {

/// Modules that play pooled files and the pool window register with
/// MediaPool::addUser to keep their file lists current. They are called on
/// the GUI thread, after the change; they must not register or unregister
/// users from inside the call.
class MediaPoolUser {
public:
    virtual ~MediaPoolUser() = default;

    /// A file was pooled under the path and short name. GUI thread.
    virtual void fileLoaded(const std::string& path, const std::string& shortName) = 0;

    /// The file of the path and short name left the pool. GUI thread.
    virtual void fileUnloaded(const std::string& path, const std::string& shortName) = 0;
};

}  // namespace sarnox
