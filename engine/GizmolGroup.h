// A module that holds modules and their links: groups nest, and the root of a layout is one.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Annotation.h"
#include "engine/Geometry.h"
#include "engine/Gizmol.h"
#include "engine/GroupConnector.h"
#include "engine/GroupListener.h"
#include "engine/LinkDescription.h"
#include "engine/ParameterSourceGroup.h"
#include "engine/SyncSource.h"

namespace sarnox {

class GizmolGUI;
class Parameter;
class VirtualParameter;

/// A module holding a sub-graph: child modules by unique id (owned), the links
/// between them in the order made, and, while the group has channels of its
/// own, an input and an output connector that join its inputs and outputs to
/// the inside (GroupConnector).
///
/// Links are recorded as the user sees them: the group's own id stands for
/// its input connector as producer and for its output connector as listener,
/// with the group's channel ids (which are the connectors' channel ids).
/// A link is made only when both ends are there (children, or the group
/// itself where a connector stands for it), both channels exist, their kinds
/// agree and the same link is not already recorded.
///
/// The group is also a tempo source: modules inside may follow it, and it
/// relays what it receives from the source it follows. It counts the children
/// that can follow a tempo source (capability FollowsTempo, nested groups
/// included) and has that capability itself while the count is not 0; while
/// it has it and lies inside another group, its tempo-source part is
/// registered with the SyncSourceManager.
///
/// Its own parameters are the processing mode and the exported parameters of
/// modules inside it (VirtualParameter, owned).
///
/// Threads: every structural edit (children, links, channel counts, exports)
/// takes the engine lock, which the processing thread holds for a whole
/// block, so an edit never overlaps a block; each has a ...Locked twin for a
/// caller that already holds it. The processing thread reaches the group only
/// through the pull (the connectors and the links), never through the child map.
///
/// The module's name and the tempo source's name are two names (each base has
/// its own NamedObject); setName keeps them equal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class GizmolGroup : public Gizmol, public SyncSource, public ParameterSourceGroup {
public:
    /// The most channels of one kind on one side; counts from files are checked against it.
    static constexpr std::uint32_t kMaxChannelsPerKind = 256;

    /// Whether containsGizmol looks into nested groups.
    enum class Nesting { DirectOnly, AnyDepth };

    /// An empty group without channels (hence without connectors): zoom 1,
    /// version 1.0, no author. With a parent it is named the translation of
    /// "Group" and takes the parent (it is not added to the parent's children).
    /// GUI thread; takes the engine lock.
    explicit GizmolGroup(GizmolGroup* parent = nullptr);

    /// Writes "Group *<name>* dtor in", closes the editor, leaves the
    /// parameter pool, removes every link, removes and deletes every child,
    /// deletes the annotations and the connectors, writes "Group *<name>* dtor out".
    /// The group must already be out of its own group. GUI thread; takes the engine lock.
    ~GizmolGroup() override;

    // ---------------------------------------------------------------------
    // Children

    /// Takes the module in under its unique id (a child with that id is first
    /// removed and deleted), sets the group as its parent, counts it when it can
    /// follow a tempo source, marks the group modified and tells the group
    /// listeners. The module's parameters are not registered with the
    /// parameter pool here. Returns the module (null for none).
    /// GUI thread; takes the engine lock.
    Gizmol* addChild(std::unique_ptr<Gizmol> module);
    /// addChild for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    Gizmol* addChildLocked(std::unique_ptr<Gizmol> module);

    /// Removes every link of the child (also those to the group's connectors,
    /// with their link counts), takes it out, marks the group modified,
    /// updates the tempo-follower count, removes the exported parameters that
    /// stand for the child's parameters (and the parent group's exports of
    /// those), clears the child's parent and tells the group listeners.
    /// Returns the child, or null when the group has none with that id (its
    /// links are removed all the same). GUI thread; takes the engine lock.
    std::unique_ptr<Gizmol> removeChild(const std::string& id);
    /// removeChild for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    std::unique_ptr<Gizmol> removeChildLocked(const std::string& id);

    /// The child with that id, or null. GUI thread; takes no lock.
    Gizmol* getChild(const std::string& id) const;

    /// The children's ids in ascending byte order (the order of the child map,
    /// in which layouts write them). GUI thread; takes no lock.
    std::vector<std::string> getChildIds() const;

    /// The number of children. GUI thread; takes no lock.
    std::size_t getChildCount() const { return children_.size(); }

    /// True when the module is a child, or with AnyDepth a child of a nested
    /// group at any depth. The group itself is not inside itself.
    /// GUI thread; takes no lock.
    bool containsGizmol(const Gizmol* module, Nesting nesting) const;

    /// True when every child is active (also when there is none). GUI thread; takes no lock.
    bool allChildrenActive() const;

    /// How many children can follow a tempo source. GUI thread; takes no lock.
    int getTempoFollowerCount() const { return followerCount_; }

    // ---------------------------------------------------------------------
    // Links

    /// Makes the link and records it as given: the listener gets an input
    /// link to the producer (a connector where the group's id stands), both
    /// ends count it. False, and nothing changes, when an end is neither a
    /// child nor the group with the needed connector, when either channel id
    /// does not exist on its side, when the two channels differ in kind, or
    /// when the same link is already recorded. GUI thread; takes the engine lock.
    bool addLink(const LinkDescription& link);
    /// addLink for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    bool addLinkLocked(const LinkDescription& link);

    /// Undoes exactly what addLink did for a recorded link: the listener's
    /// input link, both link counts and the record. False, and nothing
    /// changes, when the group holds no such link. GUI thread; takes the engine lock.
    bool removeLink(const LinkDescription& link);
    /// removeLink for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    bool removeLinkLocked(const LinkDescription& link);

    /// removeLink for every recorded link whose producer or listener has the
    /// id, in the order made. GUI thread; takes the engine lock.
    void removeLinksOf(const std::string& id);
    /// removeLinksOf for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    void removeLinksOfLocked(const std::string& id);

    /// removeLink for every recorded link of the module with the id whose two
    /// channels no longer fit, an end's channel gone or the two of different
    /// kinds: the module's channels changed under the link. Called by a child
    /// whose channel counts changed, before the next block can pull through
    /// such a link. GUI thread; caller holds the engine lock.
    void removeLinksThatNoLongerFitLocked(const std::string& id);

    /// True when an equal link is recorded. GUI thread; takes no lock.
    bool hasLink(const LinkDescription& link) const;

    /// The recorded links in the order made. GUI thread; takes no lock.
    const std::vector<LinkDescription>& getLinks() const { return links_; }

    /// Copies of the recorded links whose producer or listener has the id, in
    /// the order made. GUI thread; takes no lock.
    std::vector<LinkDescription> getLinksOf(const std::string& id) const;

    // ---------------------------------------------------------------------
    // Channels and connectors

    /// Gives the group new channel counts: the links that end on the
    /// connectors are taken down, the group's channels and both connectors
    /// are rebuilt (an input connector while the group has inputs, an output
    /// connector while it has outputs), and those links are made again where
    /// they still fit. False, and nothing changes, when a count exceeds
    /// kMaxChannelsPerKind; false when buffers cannot be had (the group then
    /// has no channels and no connectors). Links of the group's own channels
    /// in the enclosing group are the caller's to take down and make again.
    /// GUI thread; takes the engine lock.
    bool setChannelCounts(const ChannelCounts& counts);
    /// setChannelCounts for a caller that holds the engine lock. GUI thread; caller holds the engine lock.
    bool setChannelCountsLocked(const ChannelCounts& counts);

    /// The same with the counts in the order sample in, sample out, MIDI in,
    /// MIDI out, frequency in, frequency out, magnitude in, magnitude out.
    /// GUI thread; takes the engine lock.
    bool setChannelCounts(std::uint32_t sampleIn, std::uint32_t sampleOut, std::uint32_t midiIn,
                          std::uint32_t midiOut, std::uint32_t frequencyIn, std::uint32_t frequencyOut,
                          std::uint32_t magnitudeIn, std::uint32_t magnitudeOut);

    /// The input connector (outputs = the group's inputs), or null. GUI thread; takes no lock.
    GroupConnector* getInputConnector() const { return inputConnector_.get(); }
    /// The output connector (inputs = the group's outputs), or null. GUI thread; takes no lock.
    GroupConnector* getOutputConnector() const { return outputConnector_.get(); }

    // ---------------------------------------------------------------------
    // Processing

    /// One block of the group: feeds the input connector with the group's
    /// inputs, pulls the output connector (which runs the inside) and copies
    /// what it collected into the group's outputs. Nothing when inactive.
    /// Processing thread only; does not allocate.
    void processAll() override;

    /// The inside was pulled in a block the group did not run (a sink inside
    /// pulled the input connector): the group pulls its own inputs and, in
    /// processing mode Process, runs as a whole; in the other modes it only
    /// feeds the input connector. Processing thread only; does not allocate.
    void processFromInside(std::int64_t timeSamples);

    /// After the input connector copied what processFromInside fed it: empties
    /// the group's inputs for the next pull. Processing thread only; does not allocate.
    void finishInsidePull();

    /// The input half of a pull on the group's own input links; false when
    /// gated (inactive, this time already pulled, or pulling).
    /// Processing thread only; does not allocate.
    bool pullExternalInputs(std::int64_t timeSamples);

    /// Whether sample output channelId holds one value for the block the group
    /// last pulled: the group processed it (mode Process) and what the output
    /// connector collected for it was steady (isSampleInputConstant). False
    /// while the group processes, and for blocks it muted or passed through.
    /// Processing thread only; does not allocate.
    bool isSampleOutputConstant(std::uint16_t channelId) const override;
    /// True: the answer follows the block. Any thread; lock-free.
    bool steadinessVaries() const override { return true; }

    /// Whether whoever holds the group feeds its input connector before every
    /// pull of its inside (a polyphony adapter its voices), so that the
    /// connector never has the group pull its own inputs and runs in any order
    /// (GroupConnector::runsInAnyOrder). Off by default; a change moves the
    /// graph version on. GUI thread; takes no lock (the group is out of any
    /// block's reach, or the caller holds the engine lock).
    void setFedByOwner(bool fed) {
        if (fedByOwner_.exchange(fed, std::memory_order_relaxed) != fed) noteGraphChanged();
    }
    /// Any thread; lock-free.
    bool isFedByOwner() const { return fedByOwner_.load(std::memory_order_relaxed); }

    /// True while processAll runs. Any thread; lock-free.
    bool isProcessing() const { return processing_.load(std::memory_order_relaxed); }

    /// The group's own processing does nothing per kind: processAll does the work.
    /// Processing thread only; does not allocate.
    void processSamples(float**, float**, int) override {}
    /// Processing thread only; does not allocate.
    void processMagnitudes(float***, float***, int) override {}
    /// Processing thread only; does not allocate.
    void processFrequencies(float***, float***, int) override {}
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    /// True: a group's channels come from setChannelCounts. GUI thread; takes no lock.
    bool init() override { return true; }

    // ---------------------------------------------------------------------
    // Group listeners

    /// Appends the listener unless present. GUI thread; takes no lock.
    void addGroupListener(GroupListener* listener);
    /// Removes the first entry equal to it. GUI thread; takes no lock.
    void removeGroupListener(GroupListener* listener);
    /// childAdded on every listener, in order. GUI thread; caller holds the engine lock.
    virtual void notifyChildAdded(Gizmol* child);
    /// childRemoved on every listener, in order. GUI thread; caller holds the engine lock.
    virtual void notifyChildRemoved(Gizmol* child);

    // ---------------------------------------------------------------------
    // Saved attributes

    /// The group's version (1.0 when new). GUI thread; takes no lock.
    void setVersion(std::uint16_t major, std::uint16_t minor);
    /// GUI thread; takes no lock.
    void getVersion(std::uint16_t& major, std::uint16_t& minor) const;
    /// The author (empty when new). GUI thread; takes no lock.
    const std::string& getAuthor() const { return author_; }
    /// GUI thread; takes no lock.
    void setAuthor(const std::string& author) { author_ = author; }
    /// Appends a note; the group owns it from now on. GUI thread; takes no lock.
    void addAnnotation(std::unique_ptr<Annotation> annotation);
    /// The notes in the order added. GUI thread; takes no lock.
    const std::vector<std::unique_ptr<Annotation>>& getAnnotations() const { return annotations_; }
    /// The patchbay zoom (1.0 when new), without limits. GUI thread; takes no lock.
    void setZoom(float zoom) { zoom_ = zoom; }
    /// GUI thread; takes no lock.
    float getZoom() const { return zoom_; }

    /// The patchbay view rectangle: (-1, -1, 0, 0) while the group has no
    /// geometry; otherwise geometry 0, first taken from the view when one is
    /// set. GUI thread; takes no lock.
    Geometry getViewRect();
    /// Stores the view rectangle as geometry 0. GUI thread; takes no lock.
    void setViewGeometry(const Geometry& rect) { setGeometry(rect, 0); }
    /// The window whose position and size getViewRect reads first (not owned;
    /// null: none). GUI thread; takes no lock.
    void setView(GizmolGUI* view) { view_ = view; }

    // ---------------------------------------------------------------------
    // Exported parameters

    /// Enters the exported parameter under its id, replacing (and deleting)
    /// an exported parameter already there; the group owns it. Refused (false,
    /// the parameter is deleted) for a negative id, which belongs to the
    /// module itself, and for a target that is not a parameter of a child.
    /// GUI thread; takes the engine lock.
    bool addVirtualParameter(std::unique_ptr<VirtualParameter> parameter);

    /// Removes and deletes the exported parameter with the id: it leaves the
    /// parameter pool, the parent group drops its export of it, and a shown
    /// editor is rebuilt. Nothing when there is none. GUI thread; takes the engine lock.
    void removeVirtualParameter(int id);

    /// Removes every exported parameter: the group leaves the parameter pool,
    /// its editor closes, the parent group's exports of them go, and the
    /// group's (unless it is a root group) and its children's linkable parameters are registered again.
    /// GUI thread; takes the engine lock.
    void clearVirtualParameters();

    /// True when an exported parameter stands for the parameter. GUI thread; takes no lock.
    bool hasVirtualParameterFor(const Parameter* parameter) const;

    /// removeVirtualParameter for the first exported parameter standing for
    /// the parameter (none: nothing). GUI thread; takes the engine lock.
    void removeVirtualParameterFor(const Parameter* parameter);

    /// The exported parameters, ascending by id. GUI thread; takes no lock.
    std::vector<VirtualParameter*> getVirtualParameters() const;

    // ---------------------------------------------------------------------
    // Overrides of the module

    /// Sets the parent; with a parent and tempo followers inside, registers
    /// the group's tempo source, without a parent unregisters it.
    /// GUI thread; takes the engine lock.
    void setParentGroup(GizmolGroup* group) override;

    /// Clears the modified flag of the group and of every child (through
    /// their prepareToSave). GUI thread; takes no lock.
    void prepareToSave() override;
    /// Passed on to every child in child order. GUI thread; takes no lock.
    void layoutLoaded() override;
    /// Passed on to every child in child order. GUI thread; takes no lock.
    void addedToLayout() override;
    /// Passed on to every child in child order. GUI thread; takes no lock.
    void removedFromLayout() override;
    /// Passed on to every child in child order. GUI thread; caller holds the engine lock.
    void resetState() override;
    /// The group's own outputs, then every child's. GUI thread; caller holds the engine lock.
    void clearOutputs() override;
    /// The group, every child and both connectors. GUI thread; takes no lock.
    void setActive(bool active) override;
    /// True when the group's own flag or any child's is set. GUI thread; takes no lock.
    bool isModified() const override;
    /// Stores the flag; clearing it clears it on every child too. GUI thread; takes no lock.
    void setModified(bool modified) override;
    /// Chooses the generic editor when the group exports a parameter with a
    /// control, no editor otherwise; then shows or hides it.
    /// GUI thread; takes the engine lock.
    void showGui(bool show) override;

    /// Renames the module and its tempo source alike. GUI thread; takes the engine lock.
    void setName(const std::string& name) override;
    /// The module's name (the tempo source's is the same). Any thread; lock-free.
    const std::string& getName() const override { return Gizmol::getName(); }
    /// For an exported parameter the text its target's owner gives for the
    /// target; otherwise the base text. GUI thread; takes the engine lock (for a text value only).
    std::string getValueText(const Parameter& parameter) const override;

    // ---------------------------------------------------------------------
    // Tempo-source part

    /// Once per block: when the group follows a source, the base (which sends
    /// nothing: what arrives is relayed as it arrives); otherwise tells the
    /// followers there is no tempo. Processing thread only; does not allocate.
    void tick() override;
    /// The group's unique id. Any thread; lock-free.
    const std::string& getOwnerId() const override { return getId(); }

    // ---------------------------------------------------------------------
    // What the parameter pool walks

    /// The group itself. GUI thread; takes no lock.
    ParameterSource& groupSource() override { return *this; }
    /// Whether the group lies inside another. GUI thread; takes no lock.
    bool hasParentGroup() const override { return getParentGroup() != nullptr; }
    /// The children in child order. GUI thread; takes no lock.
    void getChildSources(std::vector<ParameterSource*>& out) const override;

private:
    // Feeds the input connector this group's inputs for the block (see GroupConnector::setInputPointers).
    void feedInputConnector(std::int64_t timeSamples, bool inPlace, const Gizmol* steadyFrom);
    // How a recorded link was made: its ends and the description the listener holds.
    struct MadeLink {
        Gizmol* producer;
        Gizmol* listener;
        LinkDescription description;
    };

    struct Child {
        std::unique_ptr<Gizmol> module;
        bool countedFollower = false;  // counted in followerCount_
    };

    // The module a link end names: the connector where the group's id stands, else a child.
    Gizmol* producerFor(const std::string& id) const;
    static std::string linkKey(const LinkDescription& link);
    Gizmol* listenerFor(const std::string& id) const;

    void countFollower(Child& child);
    void uncountFollower(Child& child);
    void followerCapabilityChanged(Gizmol& child);
    void registerTempoSource();
    void unregisterTempoSource();

    // Takes one exported parameter out; the caller deletes it. No editor handling.
    std::unique_ptr<VirtualParameter> takeVirtualParameterLocked(int id);
    void rebuildEditor(bool wasShown);
    bool editorShown() const;

    std::vector<std::unique_ptr<Annotation>> annotations_;
    GizmolGUI* view_ = nullptr;
    std::map<std::string, Child> children_;
    std::vector<LinkDescription> links_;
    std::vector<MadeLink> made_;  // one per record of links_, in the same order
    std::unordered_set<std::string> linkKeys_;  // linkKey of each record of links_, so hasLink needs no search
    std::vector<GroupListener*> groupListeners_;
    float zoom_ = 1.0f;
    std::uint16_t versionMajor_ = 1;
    std::uint16_t versionMinor_ = 0;
    std::string author_;
    std::unique_ptr<GroupConnector> inputConnector_;
    std::unique_ptr<GroupConnector> outputConnector_;
    std::atomic<bool> processing_{false};
    std::atomic<bool> fedByOwner_{false};
    std::int64_t outputsSteadyTime_ = -1;  // the block whose copied outputs isSampleOutputConstant answers for
    int followerCount_ = 0;
};
#pragma GCC diagnostic pop

}  // namespace sarnox
