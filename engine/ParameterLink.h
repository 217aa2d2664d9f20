// One parameter link: a source parameter whose changes a target parameter follows.
#pragma once

namespace sarnox {

class Parameter;

/// A link from a source parameter to a target parameter (neither owned).
/// The target follows the source's control position whenever the source's
/// owner notifies a change of it.
struct ParameterLink {
    Parameter* source = nullptr;
    Parameter* target = nullptr;

    bool operator==(const ParameterLink& other) const { return source == other.source && target == other.target; }
    bool operator!=(const ParameterLink& other) const { return !(*this == other); }
};

}  // namespace sarnox
