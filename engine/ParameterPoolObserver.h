// What the parameter pool tells the parameter-link window.
#pragma once

namespace sarnox {

class Parameter;
class ParameterSource;

/// The parameter-link window as the ParameterPool sees it: two trees of
/// linkable parameters by module (Source and Target) and a list of links.
/// The window implements it; tests record the calls.
class ParameterPoolObserver {
public:
    /// Whether the rows of the link list that involve a removed entry stay.
    enum class KeepLinkRows { No, Yes };

    virtual ~ParameterPoolObserver() = default;

    /// A parameter was registered: add it under its module in both trees.
    /// GUI thread; takes no lock.
    virtual void addParameter(Parameter* parameter) = 0;
    /// A parameter left the pool: drop it from both trees (nothing when it
    /// has no owner) and, unless kept, every link row that involves it.
    /// GUI thread; takes no lock.
    virtual void removeParameter(Parameter* parameter, KeepLinkRows keep) = 0;
    /// A module left the pool: for a group, first each module inside it,
    /// recursively; then each of its parameters as removeParameter does, and
    /// the module's own tree entries. GUI thread; takes no lock.
    virtual void removeSource(ParameterSource& source, KeepLinkRows keep) = 0;
    /// The pool was cleared: empty the link list and both trees, each tree
    /// getting a fresh root entry "Parameters". GUI thread; takes no lock.
    virtual void clearAll() = 0;
    /// A link was made: append a row showing the source and the target, each
    /// as "<module name> [<parameter name>]". GUI thread; takes no lock.
    virtual void addLinkItem(Parameter* source, Parameter* target) = 0;
    /// A link was removed: drop every row holding exactly this pair; true.
    /// GUI thread; takes no lock.
    virtual bool removeLinkItem(Parameter* source, Parameter* target) = 0;
};

}  // namespace sarnox
