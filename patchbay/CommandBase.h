// The base of the patchbay's undoable commands: marking the layout modified and the title's asterisk.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <wx/cmdproc.h>
#include <wx/weakref.h>

#include "patchbay/Patchbay.h"

namespace sarnox {

class Gizmol;
class GizmolGroup;
class Scene;
struct LinkDescription;

/// An undoable structural edit, submitted with storing on to the shell's
/// command processor, which owns it from then on. Every Do first notes the
/// modified flag of the group shown in the patchbay, marks that group
/// modified and tells the shell (PatchbayShell::markShownLayoutModified);
/// every Undo gives that group back the flag noted at the last Do (after its
/// own steps, so that a layout not modified before the command is not
/// modified after its Undo) and has the shell update its title. When the layout changed outside the undo
/// history since that Do (noteLayoutChangedOutsideHistory: a parameter value,
/// a move, a rename, a save), the Undo leaves the group marked modified: the
/// layout no longer matches its file.
///
/// Commands hold groups and modules by unique id and look them up again at
/// every Do and Undo, so a command whose group is gone answers false and
/// changes nothing. They keep no drawn object across Do and Undo: cables and
/// bodies are made anew from the layout. Groups, links and children change
/// through GizmolGroup's mutators, which hold the engine lock for the
/// structural step only. GUI thread only.
class CommandBase : public wxCommand {
public:
    /// `name` is the untranslated text shown in the Undo and Redo entries.
    CommandBase(const std::string& name, Patchbay* patchbay);

    bool Do() override;
    bool Undo() override;

    /// The group with that unique id, or null when there is none (or the
    /// module of that id is not a group).
    static GizmolGroup* findGroup(const std::string& id);

    /// The layout or its file changed by a step that is not an undoable
    /// command (a user edit that applies directly, a save): an Undo of a
    /// command done before it leaves the layout marked modified. GUI thread
    /// only.
    static void noteLayoutChangedOutsideHistory();

protected:
    /// Marks the group shown modified and refreshes the title.
    void doPrologue();
    /// Gives the group shown its saved modified flag and refreshes the title.
    void undoPrologue();

    /// Runs the undo prologue when it goes out of scope: an Undo that changes
    /// the layout restores the flag after its own steps, which mark the group
    /// modified again.
    class RestoreModifiedAtEnd {
    public:
        explicit RestoreModifiedAtEnd(CommandBase& command) : command_(command) {}
        ~RestoreModifiedAtEnd() { command_.undoPrologue(); }
        RestoreModifiedAtEnd(const RestoreModifiedAtEnd&) = delete;
        RestoreModifiedAtEnd& operator=(const RestoreModifiedAtEnd&) = delete;

    private:
        CommandBase& command_;
    };
    /// The patchbay's scene when it shows that group, else null: drawn objects
    /// of another group are made when that group is shown.
    Scene* sceneShowing(const GizmolGroup* group) const;
    /// Redraws the patchbay.
    void refresh() const;

    /// Takes the module of that id out of the group and destroys it: its
    /// bodies leave the scene (when there is one), its parameters and their
    /// parameter links leave the pool, the group drops it and every link that
    /// touches it (under the engine lock). With `onlyWithBody` a module
    /// without a body in the scene is left alone. False when nothing was taken.
    static bool destroyChild(GizmolGroup& group, Scene* scene, const std::string& id, bool onlyWithBody);
    /// Takes every cable drawn for the link out of the scene (none: nothing).
    static void removeCables(Scene& scene, const LinkDescription& link);
    /// Makes bodies for the group's children not among `idsBefore` and cables
    /// for its links not among `linksBefore` (when the scene shows the group),
    /// each new module first moved by `offset` in x and y; `select` selects
    /// what was made.
    static void showAdded(GizmolGroup& group, Scene* scene, const std::vector<std::string>& idsBefore,
                          const std::vector<LinkDescription>& linksBefore, float offset, bool select);

    /// A parameter link by its ends' owners (unique ids) and parameter ids:
    /// what survives the modules being destroyed and made again.
    struct SavedParameterLink {
        std::string sourceOwner;
        int sourceId = 0;
        std::string targetOwner;
        int targetId = 0;
        bool operator==(const SavedParameterLink& other) const {
            return sourceOwner == other.sourceOwner && sourceId == other.sourceId &&
                   targetOwner == other.targetOwner && targetId == other.targetId;
        }
    };
    /// Notes, each once, every parameter link (the pool's, a MIDI-learned one
    /// included, and the modules' own) that touches one of the modules of
    /// those ids in the group, or anything inside them at any depth. Called
    /// before the modules are destroyed; ids that name no child are skipped.
    static std::vector<SavedParameterLink> noteParameterLinks(const GizmolGroup& group,
                                                              const std::vector<std::string>& ids);
    /// Makes the noted links again where both ends exist and the link is not
    /// there already (a paste may have made it), each owner id first passed
    /// through `remap` (id noted -> id now, as XMLSerializer::idRemap gives it).
    /// A link the pool refuses stays out. GUI thread; takes the engine lock.
    static void restoreParameterLinks(const std::vector<SavedParameterLink>& links,
                                      const std::map<std::string, std::string>& remap = {});

    /// Turns the drawing switch off for its lifetime and back to what it was
    /// (on, while a layout is shown) on every way out of the step it guards,
    /// failures included.
    class DrawingOff {
    public:
        DrawingOff();
        ~DrawingOff();
        DrawingOff(const DrawingOff&) = delete;
        DrawingOff& operator=(const DrawingOff&) = delete;

    private:
        bool wasOn_;
    };

    /// The patchbay (not owned; null once the window is gone).
    wxWeakRef<Patchbay> patchbay_;

private:
    bool savedModified_ = false;
    /// The count of changes outside the history when Do last ran.
    unsigned long changesOutsideHistoryAtDo_ = 0;
};

}  // namespace sarnox
