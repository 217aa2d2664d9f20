// The port through which grouping commands ask the user for a group's properties.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ChannelCounts.h"

class wxWindow;

namespace sarnox {

class GizmolGroup;

/// What the group properties dialog answers.
struct GroupProperties {
    ChannelCounts counts;
    std::string author;
    std::string name;
    std::uint16_t versionMajor = 1;
    std::uint16_t versionMinor = 0;
};

/// Shows the group properties dialog for a group and answers what the user
/// chose. The shell installs the dialog's asker at start-up; tests install
/// one with canned answers. With none installed every ask is cancelled.
/// GUI thread only.
class GroupPropertiesAsker {
public:
    virtual ~GroupPropertiesAsker() = default;

    /// Shows the dialog modally over `parent` (may be null), filled from the
    /// group, which it does not change. True with `answer` filled when the
    /// user pressed Ok; false when cancelled.
    virtual bool ask(wxWindow* parent, GizmolGroup& group, GroupProperties& answer) = 0;

    /// Installs the asker (not owned; null: none) and answers the previous one.
    static GroupPropertiesAsker* install(GroupPropertiesAsker* asker);
    /// Removes the asker when it is the one installed.
    static void uninstall(GroupPropertiesAsker* asker);
    /// The installed asker, or null.
    static GroupPropertiesAsker* installed();
};

}  // namespace sarnox
