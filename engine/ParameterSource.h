// A named object that owns parameters by id and the links that leave them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/NamedObject.h"
#include "engine/ParameterLink.h"

namespace sarnox {

class Parameter;

/// Owns parameters by id and the outgoing links of those parameters; every
/// module is one. `notifyParameterChanged` is the one path by which a changed
/// parameter reaches its owner's hook and, through the links, other owners'
/// parameters.
///
/// Ids are the subclass's choice (0, 1, 2, ... in practice); -2 is every
/// module's processing-mode parameter; -1 is never an id: it means "all
/// parameters" to `parameterChanged`.
///
/// Threads: parameter values are set and notified from the GUI thread and the
/// processing thread. The parameter table and the link table change only under
/// the engine lock and only on the GUI thread; the processing thread reads them
/// inside a block (when it holds the lock), the GUI thread reads them freely.
/// Notifying a change of a real or boolean parameter allocates nothing.
class ParameterSource : public NamedObject {
public:
    ParameterSource() = default;
    /// Deletes the owned parameters and empties both tables. The caller made
    /// sure the processing thread can no longer reach the source.
    ~ParameterSource() override;

    /// The owner's unique id ("UID_<n>" for modules). Any thread; lock-free.
    virtual const std::string& getId() const = 0;

    /// Hook called after parameter `id` changed; -1 stands for all.
    /// Runs on whichever thread notified the change. Any thread; lock-free.
    virtual void parameterChanged(int id) = 0;

    /// The parameter's value text, a blank and its unit (the blank also when
    /// the unit is empty). GUI thread; takes the engine lock (for a text value only).
    virtual std::string getValueText(const Parameter& parameter) const;

    /// The parameter `id` takes `from`'s value (by control position for real
    /// values, see Parameter::assign); false when there is no such id.
    /// Real and boolean values: Any thread; lock-free.
    virtual bool setParameter(int id, const Parameter& from);
    /// The parameter's setBool; false when there is no such id, else its result.
    /// Real and boolean values: Any thread; lock-free.
    virtual bool setParameterBool(int id, bool value);
    /// The parameter's setString; false when there is no such id, else its result.
    /// GUI thread; takes the engine lock (for a text value only).
    virtual bool setParameterString(int id, const std::string& value);
    /// The parameter's setInt; false when there is no such id, else its result.
    /// Real and boolean values: Any thread; lock-free.
    virtual bool setParameterInt(int id, int value);
    /// The parameter's setFloat; false when there is no such id, else its result.
    /// Real and boolean values: Any thread; lock-free.
    virtual bool setParameterFloat(int id, float value);
    /// The parameter's setEnabled; true when the id exists. Any thread; lock-free.
    virtual bool setParameterEnabled(int id, bool enabled);

    /// The parameter with this id, or null. Any thread; lock-free.
    virtual Parameter* getParameter(int id) const;

    /// Adds the link id -> target after the links already leaving id; neither
    /// the id nor duplicates are checked. GUI thread; takes the engine lock.
    virtual void addLink(int id, Parameter* target);
    /// Removes every link leaving id whose target has the same id and the
    /// same owner as `target`. GUI thread; takes the engine lock.
    virtual void removeLink(int id, Parameter* target);

    /// Tells the world that parameter `id` changed: nothing when there is no
    /// such parameter; otherwise runs `parameterChanged(id)`, then, for each
    /// link leaving id in the order they were added, moves the target to the
    /// changed parameter's position (its owner's setParameter) and notifies
    /// the target's owner the same way, depth first. Links that a hook adds or
    /// removes during the walk are seen or skipped safely.
    /// Real and boolean values: Any thread; lock-free.
    virtual void notifyParameterChanged(int id);

    /// Appends every linkable parameter, ascending by id. GUI thread; takes no lock.
    virtual void getLinkableParameters(std::vector<Parameter*>& out);
    /// Appends every exportable parameter, ascending by id. GUI thread; takes no lock.
    virtual void getExportableParameters(std::vector<Parameter*>& out);
    /// Appends every parameter, ascending by id. GUI thread; takes no lock.
    virtual void getParameters(std::vector<Parameter*>& out) const;
    /// Appends one (source, target) pair per link, ascending by source id and
    /// in the order added within an id. GUI thread; takes no lock.
    virtual void getLinks(std::vector<ParameterLink>& out) const;

    /// addLink for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    void addLinkLocked(int id, Parameter* target);

    /// Hook called when a parameter link is added whose changes reach
    /// parameter `id` of this source (directly or through a group's exported
    /// parameters): from then on the parameter may change on the processing
    /// thread. A source that must prepare memory before such a change (it may
    /// not allocate there) does it here. Does nothing by default.
    /// GUI thread; caller holds the engine lock.
    virtual void parameterFollowsLink(int id) {}
    /// removeLink for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    void removeLinkLocked(int id, Parameter* target);

protected:
    /// Enters a parameter under its id and returns it. Each id once: entering
    /// a second parameter under a taken id is a mistake of the subclass (the
    /// new one is dropped and the existing one returned).
    /// GUI thread; takes the engine lock.
    Parameter* addParameter(std::unique_ptr<Parameter> parameter);
    /// addParameter for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    Parameter* addParameterLocked(std::unique_ptr<Parameter> parameter);

    /// Takes the parameter with this id out of the table and hands it to the
    /// caller (null when there is none), who deletes it after releasing the
    /// lock. Links leaving it stay in the link table.
    /// GUI thread; takes the engine lock.
    std::unique_ptr<Parameter> takeParameter(int id);
    /// takeParameter for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    std::unique_ptr<Parameter> takeParameterLocked(int id);

private:
    struct OutgoingLink {
        int id;
        Parameter* target;
    };

    // Index of the first link leaving id and one past the last.
    std::pair<std::size_t, std::size_t> linkRange(int id) const;

    std::vector<OutgoingLink> parameterLinks_;  // sorted by id, in the order added within an id
    std::map<int, std::unique_ptr<Parameter>> parameters_;
};

}  // namespace sarnox
