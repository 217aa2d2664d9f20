// The registry of linkable parameters and of the parameter links users make.
#pragma once

#include <map>
#include <vector>

#include "engine/ParameterLink.h"
#include "engine/Singleton.h"

namespace sarnox {

class Parameter;
class ParameterPoolObserver;
class ParameterSource;
class ParameterSourceGroup;

/// Knows every linkable parameter of the layout (for the parameter-link
/// window's trees) and every link made through it (for that window's list),
/// and makes and removes those links. It refuses a second link into one target
/// from the same module ("Already linked") and any link that would close a
/// cycle. It owns neither parameters nor modules: it is told when they come
/// and go. Layouts are saved from the modules' own link tables, not from here.
///
/// Links made directly on a source (exported group parameters, polyphony
/// voices) are not listed here, but they are followed when looking for cycles.
///
/// Threads: GUI thread only. Making and removing links takes the engine lock
/// (through the sources' link operations); the processing thread never calls
/// the pool.
class ParameterPool : public Singleton<ParameterPool> {
public:
    /// Whether the attached window hears of a link made or removed (the window
    /// itself passes Yes: it adds and removes its own row).
    enum class Quiet { No, Yes };

    /// Forgets every registered parameter (not the links: they go when their
    /// modules are removed) and tells the window to clear itself.
    /// GUI thread; takes no lock.
    void clear();

    /// Registers the group's own linkable parameters when it lies inside
    /// another group (never the root's), then every module inside it, nested
    /// groups the same way. GUI thread; takes no lock.
    void addGroup(ParameterSourceGroup& group);
    /// Registers the source's linkable parameters. GUI thread; takes no lock.
    void addSource(ParameterSource& source);
    /// Registers one parameter unless a parameter of the same owner with the
    /// same id is registered already; tells the window about a new one.
    /// GUI thread; takes no lock.
    void addParameter(Parameter* parameter);

    /// Removes every pool link that touches the source (from the source's
    /// owner too) and every registered parameter of the source, then tells the
    /// window. GUI thread; takes the engine lock.
    void removeSource(ParameterSource& source);
    /// Removes one registered parameter and the pool links that involve it
    /// (also when it is no longer registered, after clear()); other links of
    /// its owner stay. A parameter neither registered nor linked changes
    /// nothing. GUI thread; takes the engine lock.
    void removeParameter(Parameter* parameter);

    /// Attaches the window (not owned; null detaches) and replays the links
    /// to it in the order they were made. GUI thread; takes no lock.
    void setGui(ParameterPoolObserver* gui);

    /// Links source -> target: refused with the box "Already linked" when a
    /// parameter of the source's module already drives the target, and with
    /// "Circular link detected.\nNot linking parameters" when the target
    /// reaches the source. Moves no value: the target follows at the source's
    /// next notification. GUI thread; takes the engine lock.
    bool link(Parameter* source, Parameter* target, Quiet quiet = Quiet::No);

    /// Whether following links (pool links and direct ones) from `from`
    /// reaches `to`; a parameter reaches itself. GUI thread; takes no lock.
    bool isReachable(Parameter* from, Parameter* to) const;

    /// Removes the link source -> target from the source's owner and the pool.
    /// GUI thread; takes the engine lock.
    void unlink(Parameter* source, Parameter* target, Quiet quiet = Quiet::No);

    /// Appends every pool link whose source or target belongs to the source,
    /// in the order made. GUI thread; takes no lock.
    void getLinksOf(const ParameterSource& source, std::vector<ParameterLink>& out) const;

    /// The pool links in the order made. GUI thread; takes no lock.
    const std::vector<ParameterLink>& getLinks() const { return links_; }
    /// Whether the parameter is registered. GUI thread; takes no lock.
    bool contains(const Parameter* parameter) const;
    /// Appends the registered parameters sorted by their owners' unique ids
    /// (text order), then by parameter id. GUI thread; takes no lock.
    void getParameters(std::vector<Parameter*>& out) const;

private:
    friend class Singleton<ParameterPool>;
    ParameterPool() = default;

    // Erases the first pool link equal to the pair, when there is one.
    void forgetLink(const ParameterLink& link);

    // The registered parameters by owner, each owner's in the order registered.
    // Keyed by the owner's address, which never changes, not by its unique id
    // or the parameters' ids, which may.
    std::map<const ParameterSource*, std::vector<Parameter*>> parameters_;
    ParameterPoolObserver* gui_ = nullptr;
    std::vector<ParameterLink> links_;
};

}  // namespace sarnox
