// The base of the commands that put a module into a polyphony adapter and take it out again.
#pragma once

#include <string>
#include <vector>

#include "engine/ChannelInfo.h"
#include "engine/LinkDescription.h"
#include "engine/Parameter.h"
#include "patchbay/CommandBase.h"
#include "patchbay/PolyphonyAsker.h"

namespace sarnox {

class PolyphonicGizmol;

/// The two structural steps of the polyphony commands, on a group found by
/// unique id: wrapping a child into a new adapter, which takes the child's
/// place, and unwrapping an adapter, whose voice 0 takes the adapter's place.
///
/// Either way the module that comes takes over the links of the one that
/// goes: re-pointed where the new module has a channel of the same number and
/// kind on that side, dropped (cable and all) where it has not, or exactly the
/// links given (an Undo's). The new body gets the position and height of the
/// old one, or the default size when the old module had no body in the scene.
/// Parameter links that touch the module that goes are noted first and made
/// again afterwards, its id standing for the new module's. The wrapped module
/// keeps its unique id and its state throughout: it is the same object.
///
/// The group's changes (taking the child out, putting the new one in with its
/// links) hold the engine lock; voices are cloned outside it.
/// GUI thread only.
class PolyphonySwapCommand : public CommandBase {
public:
    /// The adapter child whose voice 0 is the module of that id, or null. A
    /// redone Polyphonize makes its adapter under a new id: the commands
    /// after it find the adapter again by the module it wraps.
    static PolyphonicGizmol* adapterAround(const GizmolGroup& group, const std::string& moduleId);

protected:
    PolyphonySwapCommand(const std::string& name, Patchbay* patchbay, const std::string& groupId);

    /// The group's exported parameters that stood for parameters of the
    /// module that goes (the group drops them with the module: an adapter's
    /// parameters belong to voice 0, which is no child of the group), and
    /// the parameter links they had.
    struct DroppedExports {
        struct Export {
            int id = 0;
            int targetId = 0;
            std::string name;
            ParameterWidget widget = ParameterWidget::NoGui;
        };
        std::vector<Export> exports;
        std::vector<SavedParameterLink> links;
    };

    /// What a swap did.
    struct Swap {
        bool done = false;
        /// The unique id of the module that took the place.
        std::string newId;
        /// The links of the module that went, as they were.
        std::vector<LinkDescription> linksBefore;
        /// The links the new module was given.
        std::vector<LinkDescription> linksAfter;
        /// What the group's exports lost with the module that went.
        DroppedExports dropped;
    };

    /// The group the command edits, or null when it is gone.
    GizmolGroup* group() const { return findGroup(groupId_); }

    /// The adapter child of that id, or null.
    static PolyphonicGizmol* adapterIn(const GizmolGroup& group, const std::string& adapterId);

    /// Wraps the child `moduleId` (which must be one the adapter accepts, see
    /// PolyphonicGizmol::acceptsVoice) into a new adapter with the settings.
    /// A non-empty `adapterId` is given to the adapter when no live module
    /// holds it. `exactLinks`: the links to give the adapter; null: the
    /// child's own, re-pointed. Not done when the adapter could not be made:
    /// the child is then back with its links.
    Swap wrap(GizmolGroup& group, const std::string& moduleId, const PolyphonySettings& settings,
              const std::string& adapterId, const std::vector<LinkDescription>* exactLinks);

    /// Takes the adapter child `adapterId` apart: its voice 0 joins the group
    /// in its place, the clones and the adapter are deleted. `exactLinks` as
    /// for wrap; `exports`: the group's exports a wrap dropped, made again for
    /// the module with their links (an Undo's). Not done when there is no
    /// such adapter or it holds no voice.
    Swap unwrap(GizmolGroup& group, const std::string& adapterId, const std::vector<LinkDescription>* exactLinks,
                const DroppedExports* exports = nullptr);

    /// The link with every end `fromId` re-pointed to `toId`, channels kept;
    /// false when the new module has no channel of that number and kind on
    /// that side (the channel lists of the module that goes and of the new one).
    static bool repoint(const LinkDescription& link, const std::string& fromId, const std::string& toId,
                        const std::vector<ChannelInfo>& fromInputs, const std::vector<ChannelInfo>& fromOutputs,
                        const std::vector<ChannelInfo>& toInputs, const std::vector<ChannelInfo>& toOutputs,
                        LinkDescription& out);

private:
    static DroppedExports noteExportsOf(const GizmolGroup& group, const Gizmol& module);
    static void restoreExports(GizmolGroup& group, Gizmol& module, const DroppedExports& dropped);

    /// The box of the module's bodies, which leave the scene.
    struct Box {
        float x = 0, y = 0, z = 0;
        int width = 100;
        int height = 20;
        bool found = false;
    };
    static Box takeBodies(Scene* scene, Gizmol& module, const std::vector<LinkDescription>& links);
    static void showModule(Scene* scene, Gizmol& module, const Box& box, const std::vector<LinkDescription>& links);
    /// Puts `incoming` into the group with its links, under one hold of the lock.
    static Gizmol* placeLocked(GizmolGroup& group, std::unique_ptr<Gizmol> incoming, const std::string& goneId,
                               const std::vector<ChannelInfo>& goneInputs,
                               const std::vector<ChannelInfo>& goneOutputs,
                               const std::vector<LinkDescription>& linksBefore,
                               const std::vector<LinkDescription>* exactLinks, std::vector<LinkDescription>& made);

    std::string groupId_;
};

}  // namespace sarnox
